// The registry seam on Linux: the two keys the program uses, kept in the user's configuration
// directory ($XDG_CONFIG_HOME, else ~/.config):
//  - "\SOFTWARE\Dimwell" is the file dimwell/settings (format in settings_file.h). The key exists
//    when the file does; opening it with `create` makes an empty one.
//  - "\SOFTWARE\Microsoft\Windows\CurrentVersion\Run" always exists; of its values only "Dimwell"
//    is kept, as the autostart entry autostart/dimwell.desktop (desktop_entry.h). Writing another
//    value fails; another value reads as absent.
// Any other key cannot be opened, as a missing one. Key paths and value names compare ignoring
// ASCII case, as the registry's do. A key opened for reading reads the file once, when it is
// opened; a key opened for writing reads it afresh for every change and replaces it atomically,
// so two instances never tear the file and the last writer wins.
//
// A damaged line of the settings file is handed to `report` once per line (the first time this
// object reads it, as a service log entry text beginning with "] ") and otherwise treated as
// absent; a change keeps it as it stands, as every line it does not change (file_io.h and
// settings_file.h tell how a change follows links and keeps what it did not read).
//
// A failed access names the file and the cause in the program's failure entry (FailureEntry:
// "] ERROR! Writing the sync value to the settings file "…" failed: Permission denied."), once
// per cause until an access succeeds again. Temporary files of writes that were killed are removed
// when the settings key is first opened.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "platform/linux/system/file_io.h"
#include "platform/linux/system/settings_file.h"
#include "platform/registry.h"

namespace dimwell::linux_platform {

class LinuxRegistry final : public platform::Registry {
 public:
  using Report = std::function<void(const std::string&)>;

  // `configDirectory` empty: no key can be opened (there is no place to keep settings).
  LinuxRegistry(std::filesystem::path configDirectory, Report report);

  // $XDG_CONFIG_HOME when it is an absolute path, else $HOME/.config; empty without either.
  static std::filesystem::path UserConfigDirectory();

  bool KeyExists(std::string_view path, platform::RegistryAccess access) override;
  std::unique_ptr<platform::RegistryKey> OpenKey(std::string_view path,
                                                 platform::RegistryAccess access,
                                                 bool create) override;

  std::optional<std::string> FailureEntry(std::string_view entry) override;

  std::filesystem::path SettingsFile() const;
  std::filesystem::path AutostartFile() const;

 private:
  class SettingsKey;
  class AutostartKey;
  enum class KnownKey { Settings, Run, None };

  KnownKey Which(std::string_view path) const;
  // The settings file's values, with its damaged lines reported; nullopt when it cannot be read.
  std::optional<SettingsFileContent> LoadSettings();
  // The same, leaving the file open in `opened` for a change to copy from.
  std::optional<SettingsFileContent> ReadSettings(OpenedFile& opened);
  // Sets `name` to `value` (nullopt: removes it) in the file as it is now.
  bool ChangeSettings(std::string_view name, const std::optional<platform::RegistryValue>& value);
  std::string SettingsPlace() const;
  // Notes why the operation under way failed; answers false.
  bool Fail(std::string place, std::string cause);
  void Succeed();
  void SweepOnce();

  struct Failure {
    std::string place;  // "the settings file "…""
    std::string cause;
  };

  std::filesystem::path configDirectory_;
  Report report_;
  std::set<std::string> reported_;  // damaged lines already reported: reason and content
  std::optional<Failure> lastFailure_;
  std::set<std::string> said_;  // failures logged since the last success: place and cause
  bool swept_ = false;
};

}  // namespace dimwell::linux_platform
