#include "platform/linux/system/settings_file_store.h"

#include <algorithm>
#include <cstdlib>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/linux/system/desktop_entry.h"

namespace dimwell::linux_platform {
namespace {

constexpr const char* kSettingsFolder = "dimwell";
constexpr const char* kSettingsName = "settings";
constexpr const char* kAutostartFolder = "autostart";
constexpr const char* kAutostartName = "dimwell.desktop";
// An autostart entry is a few lines; a longer file is not ours.
constexpr size_t kMaxAutostartBytes = 64 * 1024;

constexpr std::string_view kTrue = "true";
constexpr std::string_view kFalse = "false";

// The entries name "the settings file"; where a cause is known, the file's own place stands there.
constexpr const char* kSettingsReadFailure =
    "] ERROR! Getting setting values from the settings file failed.";
constexpr const char* kUpgradeFailure =
    "] ERROR! Rewriting the settings in their plain form to the settings file failed.";

constexpr SettingName kFlags[] = {SettingName::Sync, SettingName::Track, SettingName::ModelNames,
                                  SettingName::HideInactive, SettingName::InvertWheel};

const SettingsEntry* FindEntry(const std::vector<SettingsEntry>& entries, std::string_view name) {
  const auto found = std::find_if(entries.begin(), entries.end(), [&](const SettingsEntry& e) {
    return SameValueName(e.name, name);
  });
  return found == entries.end() ? nullptr : &*found;
}

bool IsFlagName(std::string_view name) {
  return std::any_of(std::begin(kFlags), std::end(kFlags),
                     [&](SettingName flag) { return SameValueName(StoredName(flag), name); });
}

// Takes the stored value of `name`, by the rules of its form.
void TakeEntry(const SettingsEntry& entry, SettingName name, Settings& settings) {
  if (bool* flag = Flag(settings, name)) {
    // The earlier form kept a flag by its presence, whatever its type and content.
    if (entry.old != OldType::None || entry.text == kTrue) {
      *flag = true;
    } else if (entry.text == kFalse) {
      *flag = false;
    }
    return;
  }
  // A value of a non-text type was not written by the program and has no meaningful text.
  if (entry.old != OldType::Other) TakeStoredText(settings, name, entry.text);
}

// The values start-up reads in `part`, autostart aside.
std::vector<SettingName> PartValues(SettingsPart part) {
  if (part == SettingsPart::BeforeDiscovery)
    return {SettingName::ModelNames, SettingName::HideInactive, SettingName::Font};
  return {SettingName::Track,        SettingName::Sync,      SettingName::InvertWheel,
          SettingName::ActiveScreen, SettingName::ColorText, SettingName::Step,
          SettingName::Language};
}

}  // namespace

SettingsFileStore::SettingsFileStore(std::filesystem::path configDirectory,
                                     std::string autorunCommand)
    : configDirectory_(std::move(configDirectory)), autorunCommand_(std::move(autorunCommand)) {}

std::filesystem::path SettingsFileStore::UserConfigDirectory() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  // XDG base directories must be absolute: a relative $XDG_CONFIG_HOME is ignored.
  if (xdg != nullptr && std::filesystem::path(xdg).is_absolute()) return xdg;
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home == '\0') return {};
  return std::filesystem::path(home) / ".config";
}

std::filesystem::path SettingsFileStore::SettingsFile() const {
  return configDirectory_ / kSettingsFolder / kSettingsName;
}

std::filesystem::path SettingsFileStore::AutostartFile() const {
  return configDirectory_ / kAutostartFolder / kAutostartName;
}

std::string SettingsFileStore::SettingsPlace() const {
  return "the settings file \"" + SettingsFile().string() + "\"";
}

bool SettingsFileStore::Fail(std::string place, std::string cause) {
  lastFailure_ = {std::move(place), std::move(cause)};
  return false;
}

void SettingsFileStore::Succeed() {
  lastFailure_.reset();
  said_.clear();
}

void SettingsFileStore::ReportFailure(std::string_view entry, const Report& report) {
  if (!lastFailure_) {
    report(std::string(entry));
    return;
  }
  const auto [place, cause] = std::move(*lastFailure_);
  lastFailure_.reset();
  // One line for one cause: the next operation that fails for it says nothing new.
  if (!said_.insert(place + '\n' + cause).second) return;
  std::string text(entry);
  constexpr std::string_view kGenericPlace = "the settings file";
  if (const size_t at = text.find(kGenericPlace); at != std::string::npos)
    text.replace(at, kGenericPlace.size(), place);
  if (!text.empty() && text.back() == '.') text.pop_back();
  report(text + ": " + cause + ".");
}

void SettingsFileStore::SweepOnce(const Report& report) {
  if (swept_) return;
  swept_ = true;
  const size_t removed = RemoveStaleTemporaries(SettingsFile());
  if (removed > 0) {
    report("] Removed " + std::to_string(removed) +
           " temporary settings files left by writes that were cut short.");
  }
}

std::optional<SettingsFileContent> SettingsFileStore::ReadSettings(OpenedFile& opened,
                                                                   const Report& report) {
  opened = OpenRegularFile(SettingsFile());
  SettingsFileReader reader;
  if (opened.status == OpenedFile::Status::Failed) {
    Fail(SettingsPlace(), opened.error);
    return std::nullopt;
  }
  // Missing: another instance may have removed it between looking and now; it holds nothing.
  if (opened.status == OpenedFile::Status::Opened) {
    if (FileError error = ReadChunks(opened.fd->Get(),
                                     [&](std::string_view bytes) { return reader.Feed(bytes); })) {
      Fail(SettingsPlace(), *error);
      return std::nullopt;
    }
  }
  SettingsFileContent content = reader.Finish();
  for (const SettingsDamage& damage : content.damage) {
    if (!reported_.insert(damage.reason + '\n' + damage.raw).second) continue;
    report("] ERROR!  The settings file " + SettingsFile().string() + " has a damaged line " +
           std::to_string(damage.line) + " (" + damage.reason +
           "); it is ignored and kept as it is.");
  }
  return content;
}

bool SettingsFileStore::ChangeSettings(const std::vector<SettingsChange>& changes,
                                       const Report& report) {
  if (configDirectory_.empty()) return Fail(SettingsPlace(), "no configuration directory is known");
  // Also refuses a file that cannot be written before anything is read.
  if (FileError error = EnsureWritableFile(SettingsFile())) return Fail(SettingsPlace(), *error);
  OpenedFile opened;
  const std::optional<SettingsFileContent> content = ReadSettings(opened, report);
  if (!content) return false;
  const std::optional<std::vector<SettingsPiece>> pieces = PlanSettingsChanges(*content, changes);
  if (!pieces) {
    return Fail(SettingsPlace(), "the value would make a line longer than " +
                                     std::to_string(kMaxSettingsLineBytes) + " bytes");
  }
  if (pieces->empty()) {  // nothing changes
    Succeed();
    return true;
  }
  const FileError error = ReplaceFile(SettingsFile(), [&](int fd) -> FileError {
    for (const SettingsPiece& piece : *pieces) {
      FileError failed = piece.copy ? CopyRange(opened.fd->Get(), piece.offset, piece.length, fd)
                                    : WriteAll(fd, piece.text);
      if (failed) return failed;
    }
    return std::nullopt;
  });
  if (error) return Fail(SettingsPlace(), *error);
  Succeed();
  return true;
}

void SettingsFileStore::Upgrade(const SettingsFileContent& content, const Report& report) {
  std::vector<SettingsChange> changes;
  for (const SettingsEntry& entry : content.entries) {
    if (entry.old == OldType::None) continue;
    if (IsFlagName(entry.name)) {
      changes.push_back({entry.name, std::string(kTrue)});
    } else if (entry.old == OldType::Text) {
      changes.push_back({entry.name, entry.text});
    }
    // A value of another type never counted; its line stays as it stands.
  }
  if (changes.empty()) return;
  if (!ChangeSettings(changes, report)) ReportFailure(kUpgradeFailure, report);
}

void SettingsFileStore::Load(SettingsPart part, Settings& settings, const Report& report) {
  if (configDirectory_.empty()) return;
  SweepOnce(report);
  if (part == SettingsPart::AfterDiscovery) {
    const FileRead read = ReadFileLimited(AutostartFile(), kMaxAutostartBytes);
    std::optional<std::string> command;
    if (read.status == FileRead::Status::Read && read.bytes.size() <= kMaxAutostartBytes)
      command = AutostartCommand(read.bytes);
    // Exact comparison: an entry left by a moved executable reads as off and stays until the user
    // toggles the box.
    settings.autostart = command == autorunCommand_;
  }
  std::error_code ignored;
  // Whatever stands there, even a link that leads nowhere or a directory: reading it then says
  // why it cannot be read.
  if (!std::filesystem::exists(std::filesystem::symlink_status(SettingsFile(), ignored))) return;
  OpenedFile opened;
  const std::optional<SettingsFileContent> content = ReadSettings(opened, report);
  if (!content) {
    ReportFailure(kSettingsReadFailure, report);
    return;
  }
  Succeed();
  opened = {};
  for (const SettingName name : PartValues(part)) {
    if (const SettingsEntry* entry = FindEntry(content->entries, StoredName(name)))
      TakeEntry(*entry, name, settings);
  }
  Upgrade(*content, report);
}

bool SettingsFileStore::SaveAutostart(bool on) {
  const std::string place = "the autostart entry \"" + AutostartFile().string() + "\"";
  if (configDirectory_.empty()) return Fail(place, "no configuration directory is known");
  if (!on) {
    std::error_code error;
    std::filesystem::remove(AutostartFile(), error);  // false without error when it was not there
    if (error) return Fail(place, error.message());
    Succeed();
    return true;
  }
  const std::optional<std::string> entry = AutostartEntry(autorunCommand_);
  if (!entry) return Fail(place, "the command cannot be written as a desktop entry");
  if (FileError error = ReplaceFile(AutostartFile(), *entry)) return Fail(place, *error);
  Succeed();
  return true;
}

bool SettingsFileStore::Save(SettingName name, const Settings& settings, const Report& report) {
  bool saved = false;
  if (name == SettingName::Autostart) {
    saved = SaveAutostart(settings.autostart);
  } else if (const bool* flag = Flag(settings, name)) {
    saved = ChangeSettings({{std::string(StoredName(name)), std::string(*flag ? kTrue : kFalse)}},
                           report);
  } else {
    saved = ChangeSettings({{std::string(StoredName(name)), StoredText(settings, name)}}, report);
  }
  if (!saved) {
    ReportFailure("] ERROR! Writing the " + std::string(StoredName(name)) +
                      " value to the settings file failed.",
                  report);
  }
  return saved;
}

}  // namespace dimwell::linux_platform
