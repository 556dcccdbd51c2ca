/*
 * Keeps the program's registry values in two files of the user's configuration directory. Which
 * maps a key path to one of them, and OpenKey answers with a key object: a settings key reads a
 * snapshot or changes the file through ChangeSettings, an autostart key works on its file
 * directly. Failures are noted with Fail and turned into log text by FailureEntry; Succeed forgets
 * them, so a cause that comes back after an access that worked is logged again. A key holds a
 * reference to its registry and must not outlive it.
 */
#include "platform/linux/system/linux_registry.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <system_error>
#include <utility>

#include "platform/linux/system/desktop_entry.h"
#include "platform/linux/system/file_io.h"
#include "settings/settings_store.h"

namespace dimwell::linux_platform {
namespace {

using platform::RegistryAccess;
using platform::RegistryValue;

constexpr const char* kSettingsFolder = "dimwell";
constexpr const char* kSettingsName = "settings";
constexpr const char* kAutostartFolder = "autostart";
constexpr const char* kAutostartName = "dimwell.desktop";
// An autostart entry is a few lines; a longer file is not ours.
constexpr size_t kMaxAutostartBytes = 64 * 1024;

// Gives the first entry whose name matches, or nullptr. The pointer leads into `entries` and holds
// as long as that vector is neither changed nor destroyed.
const SettingsEntry* FindEntry(const std::vector<SettingsEntry>& entries, std::string_view name) {
  const auto found = std::find_if(entries.begin(), entries.end(), [&](const SettingsEntry& e) {
    return SameValueName(e.name, name);
  });
  return found == entries.end() ? nullptr : &*found;
}

}  // namespace

// The snapshot doubles as the access mode: with one, the key answers from it and refuses changes;
// without one, it finds no value and passes changes on. A value changed in the file after opening
// therefore does not show up in an open reading key.
class LinuxRegistry::SettingsKey final : public platform::RegistryKey {
 public:
  // `snapshot`: the values read at opening, for a key opened for reading; none for writing.
  SettingsKey(LinuxRegistry& registry, std::optional<SettingsFileContent> snapshot)
      : registry_(registry), snapshot_(std::move(snapshot)) {}

  bool ValueExists(std::string_view name) override { return Find(name) != nullptr; }

  std::optional<RegistryValue> Read(std::string_view name) override {
    const SettingsEntry* entry = Find(name);
    if (entry == nullptr) return std::nullopt;
    return entry->value;
  }

  // The change goes straight to the file, so nothing is buffered here and closing the key has
  // nothing left to write.
  bool WriteText(std::string_view name, std::string_view text) override {
    if (snapshot_) return false;  // opened for reading
    return registry_.ChangeSettings(name,
                                    RegistryValue{RegistryValue::Type::Text, std::string(text), 0});
  }

  bool DeleteValue(std::string_view name) override {
    if (snapshot_) return false;  // opened for reading
    return registry_.ChangeSettings(name, std::nullopt);
  }

 private:
  const SettingsEntry* Find(std::string_view name) {
    if (!snapshot_) return nullptr;  // opened for writing
    return FindEntry(snapshot_->entries, name);
  }

  LinuxRegistry& registry_;
  std::optional<SettingsFileContent> snapshot_;
};

// Keeps no snapshot, unlike a settings key: each Read opens the file again and sees the entry as
// it is at that moment.
class LinuxRegistry::AutostartKey final : public platform::RegistryKey {
 public:
  AutostartKey(LinuxRegistry& registry, std::filesystem::path file, RegistryAccess access)
      : registry_(registry), file_(std::move(file)), access_(access) {}

  bool ValueExists(std::string_view name) override { return Read(name).has_value(); }

  // A missing, unreadable or overlong file and one without a command in it read as an absent
  // value, and no failure is noted for them.
  std::optional<RegistryValue> Read(std::string_view name) override {
    if (access_ != RegistryAccess::Read || !IsAutorunValue(name)) return std::nullopt;
    const FileRead read = ReadFileLimited(file_, kMaxAutostartBytes);
    // The read stops one byte past the limit, which is how a longer file shows: 70000 bytes on
    // disk give 65537 here, more than 65536, and count as absent.
    if (read.status != FileRead::Status::Read || read.bytes.size() > kMaxAutostartBytes)
      return std::nullopt;
    std::optional<std::string> command = AutostartCommand(read.bytes);
    if (!command) return std::nullopt;
    return RegistryValue{RegistryValue::Type::Text, std::move(*command), 0};
  }

  bool WriteText(std::string_view name, std::string_view text) override {
    if (access_ != RegistryAccess::Write || !IsAutorunValue(name)) return false;
    // The entry is built in full before the file is touched, so a command that cannot be expressed
    // leaves an existing entry as it was.
    const std::optional<std::string> entry = AutostartEntry(text);
    if (!entry) return registry_.Fail(Place(), "the command cannot be written as a desktop entry");
    if (FileError error = ReplaceFile(file_, *entry)) return registry_.Fail(Place(), *error);
    registry_.Succeed();
    return true;
  }

  // Removes the directory entry itself: where the file is a symbolic link, the link goes and its
  // target stays, whereas WriteText replaces the target.
  bool DeleteValue(std::string_view name) override {
    if (access_ != RegistryAccess::Write) return false;
    if (!IsAutorunValue(name)) return true;  // never kept, so absent
    std::error_code error;
    std::filesystem::remove(file_, error);  // false without error when it was not there
    if (error) return registry_.Fail(Place(), error.message());
    return true;
  }

 private:
  static bool IsAutorunValue(std::string_view name) { return SameValueName(name, kAutorunValue); }
  std::string Place() const { return "the autostart entry \"" + file_.string() + "\""; }

  LinuxRegistry& registry_;
  std::filesystem::path file_;
  RegistryAccess access_;
};

LinuxRegistry::LinuxRegistry(std::filesystem::path configDirectory, Report report)
    : configDirectory_(std::move(configDirectory)), report_(std::move(report)) {}

// An empty $XDG_CONFIG_HOME is not absolute either and falls through to $HOME: with "conf" there
// and HOME=/home/u the answer is /home/u/.config. An empty result makes Which refuse all keys.
std::filesystem::path LinuxRegistry::UserConfigDirectory() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  // XDG base directories must be absolute: a relative $XDG_CONFIG_HOME is ignored.
  if (xdg != nullptr && std::filesystem::path(xdg).is_absolute()) return xdg;
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home == '\0') return {};
  return std::filesystem::path(home) / ".config";
}

std::filesystem::path LinuxRegistry::SettingsFile() const {
  return configDirectory_ / kSettingsFolder / kSettingsName;
}

std::filesystem::path LinuxRegistry::AutostartFile() const {
  return configDirectory_ / kAutostartFolder / kAutostartName;
}

LinuxRegistry::KnownKey LinuxRegistry::Which(std::string_view path) const {
  // Without this check the file paths would be relative ("dimwell/settings") and land under the
  // working directory.
  if (configDirectory_.empty()) return KnownKey::None;
  // Key paths fold ASCII case as value names do.
  if (SameValueName(path, kSettingsKey)) return KnownKey::Settings;
  if (SameValueName(path, kRunKey)) return KnownKey::Run;
  return KnownKey::None;
}

bool LinuxRegistry::KeyExists(std::string_view path, RegistryAccess /*access*/) {
  switch (Which(path)) {
    case KnownKey::Settings: {
      // Whatever stands there, even a link that leads nowhere or a directory: opening it then
      // says why it cannot be read.
      std::error_code error;
      // When the look-up itself fails, the status has no type and the answer is false; nothing is
      // thrown.
      return std::filesystem::exists(std::filesystem::symlink_status(SettingsFile(), error));
    }
    case KnownKey::Run:
      return true;
    case KnownKey::None:
      return false;
  }
  return false;
}

// The order matters: leftovers are swept, existence is checked, the file is created or tested for
// writing, and then it is read. An absent settings file without `create` gives nullptr with no
// failure noted, while the refusals after that check note one for FailureEntry.
std::unique_ptr<platform::RegistryKey> LinuxRegistry::OpenKey(std::string_view path,
                                                              RegistryAccess access, bool create) {
  switch (Which(path)) {
    case KnownKey::Settings: {
      SweepOnce();
      if (!create && !KeyExists(path, access)) return nullptr;
      // Also refuses a file that cannot be written, as a registry key without write access.
      if (create || access == RegistryAccess::Write) {
        if (FileError error = EnsureWritableFile(SettingsFile())) {
          Fail(SettingsPlace(), *error);
          return nullptr;
        }
      }
      // A writing key gets no values, as ChangeSettings reads the file at the moment of each
      // change and so builds on what another instance wrote since the opening.
      if (access == RegistryAccess::Write)
        return std::make_unique<SettingsKey>(*this, std::nullopt);
      std::optional<SettingsFileContent> content = LoadSettings();
      if (!content) return nullptr;
      return std::make_unique<SettingsKey>(*this, std::move(content));
    }
    case KnownKey::Run:
      // Opening touches nothing on disk; a file that is missing or cannot be written shows when
      // the key is used.
      return std::make_unique<AutostartKey>(*this, AutostartFile(), access);
    case KnownKey::None:
      return nullptr;
  }
  return nullptr;
}

std::string LinuxRegistry::SettingsPlace() const {
  return "the settings file \"" + SettingsFile().string() + "\"";
}

// Keeps the latest failure alone, replacing an earlier one that was not fetched. The constant
// false lets callers write `return Fail(...)`.
bool LinuxRegistry::Fail(std::string place, std::string cause) {
  lastFailure_ = {std::move(place), std::move(cause)};
  return false;
}

// Clearing said_ as well makes a returning cause worth a new line: denied, denied, success, denied
// logs the first and the last.
void LinuxRegistry::Succeed() {
  lastFailure_.reset();
  said_.clear();
}

// Fetching uses the failure up; with none noted the entry comes back unchanged. "Reading the
// registry failed." with place P and cause "Is a directory" becomes "Reading P failed: Is a
// directory."; nullopt tells the caller that there is nothing to log.
std::optional<std::string> LinuxRegistry::FailureEntry(std::string_view entry) {
  if (!lastFailure_) return std::string(entry);
  const auto [place, cause] = std::move(*lastFailure_);
  lastFailure_.reset();
  // One line for one cause: the next operation that fails for it says nothing new.
  if (!said_.insert(place + '\n' + cause).second) return std::nullopt;
  std::string text(entry);
  constexpr std::string_view kRegistry = "the registry";
  // Replaces the first mention alone; an entry without these words keeps its wording and just
  // gains the cause.
  if (const size_t at = text.find(kRegistry); at != std::string::npos)
    text.replace(at, kRegistry.size(), place);
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text + ": " + cause + ".";
}

void LinuxRegistry::SweepOnce() {
  if (swept_) return;
  // Set before the sweep, so one attempt is made per object whatever it finds.
  swept_ = true;
  const size_t removed = RemoveStaleTemporaries(SettingsFile());
  if (removed > 0 && report_) {
    report_("] Removed " + std::to_string(removed) +
            " temporary settings files left by writes that were cut short.");
  }
}

// `opened` stays open for the caller: copy offsets planned from the content refer to this very
// file, even if another instance renames a new one over the path meanwhile.
std::optional<SettingsFileContent> LinuxRegistry::ReadSettings(OpenedFile& opened) {
  opened = OpenRegularFile(SettingsFile());
  SettingsFileReader reader;
  if (opened.status == OpenedFile::Status::Failed) {
    Fail(SettingsPlace(), opened.error);
    return std::nullopt;
  }
  // Missing: another instance may have removed it between opening and now; it holds nothing.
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
    if (report_) {
      report_("] ERROR!  The settings file " + SettingsFile().string() + " has a damaged line " +
              std::to_string(damage.line) + " (" + damage.reason +
              "); it is ignored and kept as it is.");
    }
  }
  return content;
}

std::optional<SettingsFileContent> LinuxRegistry::LoadSettings() {
  OpenedFile opened;
  std::optional<SettingsFileContent> content = ReadSettings(opened);
  // Reading was the whole operation here, so it counts as a success. ChangeSettings calls
  // ReadSettings directly, because there a good read does not yet mean that the change worked.
  if (content) Succeed();
  return content;
}

// Reads, plans, then replaces: the new file is put together in order from ranges copied out of the
// old one and from new text. The old file is not written to, so it can serve as the source while
// the new one grows.
bool LinuxRegistry::ChangeSettings(std::string_view name,
                                   const std::optional<platform::RegistryValue>& value) {
  OpenedFile opened;
  const std::optional<SettingsFileContent> content = ReadSettings(opened);
  if (!content) return false;
  const std::optional<std::vector<SettingsPiece>> pieces =
      PlanSettingsChange(*content, name, value);
  if (!pieces) {
    return Fail(SettingsPlace(), "the value would make a line longer than " +
                                     std::to_string(kMaxSettingsLineBytes) + " bytes");
  }
  // Returning here matters: with no pieces the writer below would write nothing and replace the
  // settings with an empty file.
  if (pieces->empty()) {  // nothing changes
    Succeed();
    return true;
  }
  const FileError error = ReplaceFile(SettingsFile(), [&](int fd) -> FileError {
    for (const SettingsPiece& piece : *pieces) {
      FileError failed = piece.copy ? CopyRange(opened.fd->Get(), piece.offset, piece.length, fd)
                                    : WriteAll(fd, piece.text);
      // The first failure ends the writing, and ReplaceFile then leaves the old content in place.
      if (failed) return failed;
    }
    return std::nullopt;
  });
  if (error) return Fail(SettingsPlace(), *error);
  Succeed();
  return true;
}

}  // namespace dimwell::linux_platform
