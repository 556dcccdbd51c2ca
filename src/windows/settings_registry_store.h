// The Windows program's settings store: the program's key under the current user and the
// autostart value under the Run key, through the registry seam.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/system_info.h"
#include "settings/settings_store.h"
#include "windows/registry.h"

namespace dimwell {

inline constexpr std::string_view kSettingsKey = "\\SOFTWARE\\Dimwell";
inline constexpr std::string_view kRunKey = "\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
// The autostart value is named after the application title.
inline constexpr std::string_view kAutorunValue = "Dimwell";

// Values of the program's key are named as in settings.h, all of them text (REG_SZ). The flags are
// flags by presence: only whether the value exists counts, never its content or type.
//
// Stored values the program cannot use are ignored as if absent, so the settings keep what they
// had:
//  - a value of a non-text type (a text value is REG_SZ or REG_EXPAND_SZ, read as it stands) -
//    except for the flags;
//  - a "step" that ParseStep refuses ("0", "-5", "50%", "abc", a number beyond the integer range).
// A "color" is taken as typed, even when it does not parse. The autostart value counts only when it
// is exactly AutorunCommand: a value left by a moved executable, or spelt in other case, reads as
// off and stays until the user toggles the box.
//
// A key that does not exist holds nothing (no error); one that exists but cannot be opened is
// logged, as is every failed write.
class RegistrySettingsStore final : public SettingsStore {
 public:
  RegistrySettingsStore(platform::Registry& registry, platform::SystemInfo& system)
      : registry_(registry), system_(system) {}

  void Load(SettingsPart part, Settings& settings, const Report& report) override;
  bool Save(SettingName name, const Settings& settings, const Report& report) override;

 private:
  // `path` opened for reading; null when it does not exist or cannot be opened (then logged as
  // `failureEntry`).
  std::unique_ptr<platform::RegistryKey> OpenExisting(std::string_view path,
                                                      const char* failureEntry,
                                                      const Report& report);
  void LoadAutostart(Settings& settings, const Report& report);

  platform::Registry& registry_;
  platform::SystemInfo& system_;
};

}  // namespace dimwell
