// The Linux program's settings store, in the user's configuration directory ($XDG_CONFIG_HOME,
// else ~/.config):
//  - the settings in the file dimwell/settings (format in settings_file.h), one plain value a line
//    under the names of settings.h: a flag is "true" or "false", the step its number, the others
//    their text. A flag or step of any other text counts as not stored (the setting keeps its
//    default), as does a missing file;
//  - autostart as the entry autostart/dimwell.desktop (desktop_entry.h), whose command must be
//    the program's own (AutorunCommand) to count as on.
// A file written by earlier versions, with type markers, is read as they read it (a flag by its
// presence; a value of a type other than text ignored, except a flag) and rewritten once, at the
// first read, in the plain form: a flag present becomes "true", a text value keeps its text, a
// value of another type that never counted stays as it stands, as do comments and damaged lines.
//
// Every read reads the file afresh; a change reads it again and replaces it atomically, so two
// instances never tear the file and the last writer wins. A damaged line is reported once per
// line (the first time this object reads it) and otherwise treated as absent; a change keeps it as
// it stands, as every line it does not change (file_io.h tells how a change follows links).
//
// A failed access names the file and the cause in the program's entry ("] ERROR! Writing the sync
// value to the settings file "…" failed: Permission denied."), once per cause until an access
// succeeds again. Temporary files of writes that were killed are removed at the first read.
#pragma once

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "platform/linux/system/file_io.h"
#include "platform/linux/system/settings_file.h"
#include "settings/settings_store.h"

namespace dimwell::linux_platform {

class SettingsFileStore final : public SettingsStore {
 public:
  // `configDirectory` empty: nothing can be kept (no place for it), every save fails.
  // `autorunCommand`: AutorunCommand of the running program.
  SettingsFileStore(std::filesystem::path configDirectory, std::string autorunCommand);

  // $XDG_CONFIG_HOME when it is an absolute path, else $HOME/.config; empty without either.
  static std::filesystem::path UserConfigDirectory();

  void Load(SettingsPart part, Settings& settings, const Report& report) override;
  bool Save(SettingName name, const Settings& settings, const Report& report) override;

  std::filesystem::path SettingsFile() const;
  std::filesystem::path AutostartFile() const;

 private:
  // The file's values, with its damaged lines reported; nullopt when it cannot be read. `opened`
  // keeps the file open for a change to copy from.
  std::optional<SettingsFileContent> ReadSettings(OpenedFile& opened, const Report& report);
  // Makes `changes` in the file as it is now.
  bool ChangeSettings(const std::vector<SettingsChange>& changes, const Report& report);
  // Rewrites the lines of the earlier form that have a plain one.
  void Upgrade(const SettingsFileContent& content, const Report& report);
  bool SaveAutostart(bool on);
  std::string SettingsPlace() const;
  // Notes why the operation under way failed; answers false.
  bool Fail(std::string place, std::string cause);
  void Succeed();
  // Logs `entry` for the failure just noted, with its place and cause, unless said already.
  void ReportFailure(std::string_view entry, const Report& report);
  void SweepOnce(const Report& report);

  struct Failure {
    std::string place;  // "the settings file "…""
    std::string cause;
  };

  std::filesystem::path configDirectory_;
  std::string autorunCommand_;
  std::set<std::string> reported_;  // damaged lines already reported: reason and content
  std::optional<Failure> lastFailure_;
  std::set<std::string> said_;  // failures logged since the last success: place and cause
  bool swept_ = false;
};

}  // namespace dimwell::linux_platform
