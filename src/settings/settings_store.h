// Where the settings persist, and the start-up reads of them.
//
// A SettingsStore keeps one Settings value between runs: the Windows program's in the registry
// (src/windows), the Linux program's in a file. The program reads it in two parts at start-up and
// saves one value as soon as it changes; it never keeps a copy of its own, so two instances and a
// hand edit are seen at the next start.
#pragma once

#include <functional>
#include <string>

#include "core/context.h"
#include "settings/settings.h"

namespace dimwell {

class SettingsStore {
 public:
  // Receives a service log entry (beginning with "] ").
  using Report = std::function<void(const std::string&)>;

  virtual ~SettingsStore() = default;

  // Sets the values of `part` in `settings` from the store. A value that is not stored, or cannot
  // be used (each store has its rules; a step is always ParseStep's), leaves the one in `settings`;
  // so does every value of a store that holds nothing yet. A store that exists but cannot be read
  // is reported and changes nothing. Text values are given as stored: font and language are
  // matched to the window's entries by the caller, the active screen checked against discovery.
  virtual void Load(SettingsPart part, Settings& settings, const Report& report) = 0;

  // Stores the value `name` of `settings` (a flag that is off, or autostart off, is removed).
  // False when it could not be stored: reported, and the store stays as it was.
  virtual bool Save(SettingName name, const Settings& settings, const Report& report) = 0;
};

// The settings routines and the settings window's handlers act only while runState > 0 and the
// store exists: nothing is read or written during shutdown.
bool SettingsMayAct(const AppState& state);

// The autostart command: the running executable's full path in double quotes.
std::string AutorunCommand(platform::SystemInfo& system);

// Start-up, before the first indicator refresh and discovery: the model and hiding flags and the
// indicator face. A font that matches no entry (ignoring case) leaves none selected (empty).
void LoadSettingsBeforeDiscovery(const Context& ctx, SettingsStore& store, Settings& settings);

// Start-up, after discovery: autostart, tracking, synchronisation, the stored active screen (taken
// as activeKey only when it was discovered and is active), the colour, the step and the language
// (as the font, no selection when no entry matches).
void LoadSettingsAfterDiscovery(const Context& ctx, SettingsStore& store, Settings& settings);

// Stores activeKey as the active screen so that the next start (or a restarted instance) selects
// the same device.
void SaveActiveScreen(const Context& ctx, SettingsStore& store, Settings& settings);

}  // namespace dimwell
