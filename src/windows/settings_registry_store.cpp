/*
 * Keeps settings in two registry keys, the program's own and the one for autostart, opening a key
 * for each operation and closing it on return. Loading comes in two parts, each changing only its
 * own fields; a key that is missing or cannot be opened leaves its fields as they were. Saving
 * handles one setting per call: a flag becomes the presence of a value, anything else becomes
 * text. Failed opens and writes go to the caller's report callback.
 */
#include "windows/settings_registry_store.h"

namespace dimwell {
namespace {

constexpr const char* kSettingsReadFailure =
    "] ERROR! Getting setting values from the registry failed.";
constexpr const char* kAutorunReadFailure =
    "] ERROR! Getting the autorun value from the registry failed.";

// The content of a text value. A value of another type was not written by the program and has no
// meaningful text, so it counts as absent.
std::optional<std::string> ReadText(platform::RegistryKey& key, std::string_view name) {
  const std::optional<platform::RegistryValue> value = key.Read(name);
  if (!value || (value->type != platform::RegistryValue::Type::Text &&
                 value->type != platform::RegistryValue::Type::ExpandText)) {
    return std::nullopt;
  }
  return value->text;
}

// The text value `name` holds while `on`; absent otherwise (deleting an absent value succeeds).
bool WritePresence(platform::RegistryKey& key, std::string_view name, bool on,
                   std::string_view text) {
  return on ? key.WriteText(name, text) : key.DeleteValue(name);
}

}  // namespace

std::unique_ptr<platform::RegistryKey> RegistrySettingsStore::OpenExisting(std::string_view path,
                                                                           const char* failureEntry,
                                                                           const Report& report) {
  constexpr platform::RegistryAccess kAccess = platform::RegistryAccess::Read;
  // OpenKey gives null both for a missing key and for a refused one, so this check comes first to
  // keep a missing key out of the log.
  if (!registry_.KeyExists(path, kAccess)) return nullptr;
  auto key = registry_.OpenKey(path, kAccess, false);
  if (!key) report(failureEntry);
  return key;
}

void RegistrySettingsStore::LoadAutostart(Settings& settings, const Report& report) {
  auto key = OpenExisting(kRunKey, kAutorunReadFailure, report);
  if (!key) return;
  // An absent or non-text value reads as nullopt, which equals no command, so autostart turns off
  // here; only a missing or unopenable key keeps the old setting.
  settings.autostart = ReadText(*key, kAutorunValue) == AutorunCommand(system_);
}

void RegistrySettingsStore::Load(SettingsPart part, Settings& settings, const Report& report) {
  if (part == SettingsPart::BeforeDiscovery) {
    auto key = OpenExisting(kSettingsKey, kSettingsReadFailure, report);
    if (!key) return;
    // Flags are assigned outright, so a missing value turns one off, while a missing font below
    // keeps the current one.
    settings.modelNames = key->ValueExists(kModelValue);
    settings.hideInactive = key->ValueExists(kHideValue);
    if (auto font = ReadText(*key, kFontValue)) TakeStoredText(settings, SettingName::Font, *font);
    return;
  }
  // Autostart has its own key and must load before the early return below, which a missing
  // settings key triggers.
  LoadAutostart(settings, report);
  auto key = OpenExisting(kSettingsKey, kSettingsReadFailure, report);
  if (!key) return;
  settings.track = key->ValueExists(kTrackValue);
  settings.sync = key->ValueExists(kSyncValue);
  settings.invertWheel = key->ValueExists(kInvertValue);
  for (const SettingName name : {SettingName::ActiveScreen, SettingName::ColorText,
                                 SettingName::Step, SettingName::Language}) {
    if (auto text = ReadText(*key, StoredName(name))) TakeStoredText(settings, name, *text);
  }
}

bool RegistrySettingsStore::Save(SettingName name, const Settings& settings, const Report& report) {
  const bool autostart = name == SettingName::Autostart;
  auto key =
      registry_.OpenKey(autostart ? kRunKey : kSettingsKey, platform::RegistryAccess::Write, true);
  // Stays false when the key could not be opened, so one report covers that and a refused write.
  bool written = false;
  if (key) {
    if (autostart) {
      written = WritePresence(*key, kAutorunValue, settings.autostart, AutorunCommand(system_));
    } else if (const bool* flag = Flag(settings, name)) {
      // The empty text is enough, since Load only asks whether the value exists.
      written = WritePresence(*key, StoredName(name), *flag, "");
    } else {
      written = key->WriteText(StoredName(name), StoredText(settings, name));
    }
  }
  if (!written) {
    report("] ERROR! Writing the " + std::string(StoredName(name)) +
           " value to the registry failed.");
  }
  return written;
}

}  // namespace dimwell
