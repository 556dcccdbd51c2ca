/*
 * Runs the start-up reads and the saving of the active screen around a SettingsStore, each only
 * while SettingsMayAct allows it. The store fills Settings with raw text; the load functions then
 * replace font and language by list entries and check the active screen against the discovered
 * devices. The second load therefore has to follow discovery, which fills the state FindDevice
 * searches.
 */
#include "settings/settings_store.h"

#include <algorithm>
#include <optional>

#include "core/str_utils.h"
#include "devices/device_record.h"

namespace dimwell {
namespace {

// The returned function refers to ctx rather than copying it, so it must not outlive ctx.
SettingsStore::Report LogReport(const Context& ctx) {
  return [&ctx](const std::string& entry) { ctx.log.Write(entry); };
}

// The entry of `names` equal to `text` ignoring case; empty when none is.
template <size_t N>
std::string MatchEntry(const std::array<const char*, N>& names, std::string_view text,
                       const platform::LocaleRules& locale) {
  // The result has the list's own spelling, so a stored "ARIAL" becomes "Arial", which the
  // window's exact comparison in Select can find.
  const auto match = std::find_if(names.begin(), names.end(), [&](const char* name) {
    return SameTextIgnoringCase(name, text, locale);
  });
  return match == names.end() ? std::string() : std::string(*match);
}

}  // namespace

bool SettingsMayAct(const AppState& state) {
  return !state.IsClosing() && state.store != nullptr;
}

std::string AutorunCommand(platform::SystemInfo& system) {
  return "\"" + system.ExecutablePath() + "\"";
}

void LoadSettingsBeforeDiscovery(const Context& ctx, SettingsStore& store, Settings& settings) {
  if (!SettingsMayAct(ctx.state)) return;
  store.Load(SettingsPart::BeforeDiscovery, settings, LogReport(ctx));
  settings.font = MatchEntry(kFontNames, settings.font, ctx.platform.locale);
}

void LoadSettingsAfterDiscovery(const Context& ctx, SettingsStore& store, Settings& settings) {
  if (!SettingsMayAct(ctx.state)) return;
  const Settings before = settings;
  store.Load(SettingsPart::AfterDiscovery, settings, LogReport(ctx));
  // An unchanged key skips the lookup and leaves activeKey alone.
  if (settings.activeScreen != before.activeScreen) {
    // A device that was not discovered this time, or is not usable, is not taken: the tray menu
    // then chooses one.
    const std::optional<DeviceRecord> stored = FindDevice(ctx.state, settings.activeScreen);
    if (stored && stored->Active()) {
      ctx.state.activeKey = settings.activeScreen;
    } else {
      // Without this, settings would go on naming a screen that activeKey does not follow.
      settings.activeScreen = before.activeScreen;
    }
  }
  settings.language = MatchEntry(kLanguageNames, settings.language, ctx.platform.locale);
}

void SaveActiveScreen(const Context& ctx, SettingsStore& store, Settings& settings) {
  if (!SettingsMayAct(ctx.state)) return;
  // Save takes the value from settings, so the key has to be copied there first.
  settings.activeScreen = ctx.state.activeKey;
  store.Save(SettingName::ActiveScreen, settings, LogReport(ctx));
}

}  // namespace dimwell
