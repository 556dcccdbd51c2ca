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

std::vector<SettingsEntry>::iterator FindEntry(std::vector<SettingsEntry>& entries,
                                               std::string_view name) {
  return std::find_if(entries.begin(), entries.end(),
                      [&](const SettingsEntry& e) { return SameValueName(e.name, name); });
}

}  // namespace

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

  bool WriteText(std::string_view name, std::string_view text) override {
    return Change([&](std::vector<SettingsEntry>& entries) {
      RegistryValue value{RegistryValue::Type::Text, std::string(text), 0};
      const auto found = FindEntry(entries, name);
      if (found == entries.end()) {
        entries.push_back({std::string(name), std::move(value)});
      } else {
        *found = {std::string(name), std::move(value)};
      }
      return true;
    });
  }

  bool DeleteValue(std::string_view name) override {
    return Change([&](std::vector<SettingsEntry>& entries) {
      const auto found = FindEntry(entries, name);
      if (found == entries.end()) return false;
      entries.erase(found);
      return true;
    });
  }

 private:
  const SettingsEntry* Find(std::string_view name) {
    if (!snapshot_) return nullptr;  // opened for writing
    const auto found = FindEntry(snapshot_->entries, name);
    return found == snapshot_->entries.end() ? nullptr : &*found;
  }

  // Applies `edit` (true when it changed something) to the file as it is now; a file with
  // damaged lines is rewritten even when nothing changed, so that they are gone.
  template <typename Edit>
  bool Change(Edit edit) {
    if (snapshot_) return false;  // opened for reading
    std::optional<SettingsFileContent> content = registry_.LoadSettings();
    if (!content) return false;
    const bool changed = edit(content->entries);
    if (!changed && content->damage.empty()) return true;
    const std::optional<std::string> file = FormatSettingsFile(content->entries);
    return file && ReplaceFile(registry_.SettingsFile(), *file);
  }

  LinuxRegistry& registry_;
  std::optional<SettingsFileContent> snapshot_;
};

class LinuxRegistry::AutostartKey final : public platform::RegistryKey {
 public:
  AutostartKey(std::filesystem::path file, RegistryAccess access)
      : file_(std::move(file)), access_(access) {}

  bool ValueExists(std::string_view name) override { return Read(name).has_value(); }

  std::optional<RegistryValue> Read(std::string_view name) override {
    if (access_ != RegistryAccess::Read || !IsAutorunValue(name)) return std::nullopt;
    const FileRead read = ReadFileLimited(file_, kMaxAutostartBytes);
    if (read.status != FileRead::Status::Read || read.bytes.size() > kMaxAutostartBytes)
      return std::nullopt;
    std::optional<std::string> command = AutostartCommand(read.bytes);
    if (!command) return std::nullopt;
    return RegistryValue{RegistryValue::Type::Text, std::move(*command), 0};
  }

  bool WriteText(std::string_view name, std::string_view text) override {
    if (access_ != RegistryAccess::Write || !IsAutorunValue(name)) return false;
    const std::optional<std::string> entry = AutostartEntry(text);
    return entry && ReplaceFile(file_, *entry);
  }

  bool DeleteValue(std::string_view name) override {
    if (access_ != RegistryAccess::Write) return false;
    if (!IsAutorunValue(name)) return true;  // never kept, so absent
    std::error_code error;
    std::filesystem::remove(file_, error);  // false without error when it was not there
    return !error;
  }

 private:
  static bool IsAutorunValue(std::string_view name) { return SameValueName(name, kAutorunValue); }

  std::filesystem::path file_;
  RegistryAccess access_;
};

LinuxRegistry::LinuxRegistry(std::filesystem::path configDirectory, Report report)
    : configDirectory_(std::move(configDirectory)), report_(std::move(report)) {}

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
  if (configDirectory_.empty()) return KnownKey::None;
  // Key paths fold ASCII case as value names do.
  if (SameValueName(path, kSettingsKey)) return KnownKey::Settings;
  if (SameValueName(path, kRunKey)) return KnownKey::Run;
  return KnownKey::None;
}

bool LinuxRegistry::KeyExists(std::string_view path, RegistryAccess /*access*/) {
  switch (Which(path)) {
    case KnownKey::Settings: {
      std::error_code error;
      return std::filesystem::exists(SettingsFile(), error);
    }
    case KnownKey::Run:
      return true;
    case KnownKey::None:
      return false;
  }
  return false;
}

std::unique_ptr<platform::RegistryKey> LinuxRegistry::OpenKey(std::string_view path,
                                                              RegistryAccess access, bool create) {
  switch (Which(path)) {
    case KnownKey::Settings: {
      if (!create && !KeyExists(path, access)) return nullptr;
      // Also refuses a file that cannot be written, as a registry key without write access.
      if ((create || access == RegistryAccess::Write) && !EnsureWritableFile(SettingsFile()))
        return nullptr;
      if (access == RegistryAccess::Write)
        return std::make_unique<SettingsKey>(*this, std::nullopt);
      std::optional<SettingsFileContent> content = LoadSettings();
      if (!content) return nullptr;
      return std::make_unique<SettingsKey>(*this, std::move(content));
    }
    case KnownKey::Run:
      return std::make_unique<AutostartKey>(AutostartFile(), access);
    case KnownKey::None:
      return nullptr;
  }
  return nullptr;
}

std::optional<SettingsFileContent> LinuxRegistry::LoadSettings() {
  const FileRead read = ReadFileLimited(SettingsFile(), kMaxSettingsFileBytes);
  if (read.status == FileRead::Status::Failed) return std::nullopt;
  // Missing: another instance may have removed it between opening and now; it holds nothing.
  SettingsFileContent content = ParseSettingsFile(read.bytes);
  for (const SettingsDamage& damage : content.damage) {
    if (!reported_.insert(damage.reason + '\n' + damage.raw).second) continue;
    if (report_) {
      report_("] ERROR!  The settings file " + SettingsFile().string() + " has a damaged line " +
              std::to_string(damage.line) + " (" + damage.reason +
              "); it is ignored and dropped at the next change.");
    }
  }
  return content;
}

}  // namespace dimwell::linux_platform
