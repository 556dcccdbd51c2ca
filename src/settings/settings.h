// The user's settings as one value: what the logic reads, what the settings window shows and what
// a settings store keeps. Every default lives here and nowhere else: a fresh start, a store that
// holds nothing and the window's first look all come from Settings{}.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace dimwell {

// The entries the settings window offers. A stored font or language is one of them (compared
// ignoring case) or none; a stored step may be any valid step, listed or not.
inline constexpr std::array<const char*, 3> kFontNames = {"Tahoma", "Arial", "Trebuchet MS"};
inline constexpr std::array<const char*, 7> kStepNames = {"1%",  "5%",  "10%", "15%",
                                                          "20%", "25%", "50%"};
inline constexpr std::array<const char*, 4> kLanguageNames = {"System (auto)", "Русский",
                                                              "Українська", "English"};

struct Settings {
  bool autostart = false;
  bool sync = false;          // every active screen follows the active one
  bool track = false;         // screens changed by others are read back
  bool modelNames = false;    // the tray menu names screens by model
  bool hideInactive = false;  // screens that cannot be dimmed stay out of the menu
  // The wheel over the icon steps the other way: for a mouse or a tray whose turns arrive reversed.
  bool invertWheel = false;
  // Kept as typed, valid or not: a text that does not parse draws the number in white.
  std::string colorText = "FFFFFF";
  // An entry of kFontNames; empty: none is selected.
  std::string font = kFontNames[0];
  int step = 5;  // a percentage of the brightness range, 1 to kMaxStep
  // An entry of kLanguageNames; empty: none is selected.
  std::string language = kLanguageNames[0];
  // The device key of the screen the wheel dims, as last chosen; empty: none.
  std::string activeScreen;
};

// One value of Settings, as a store saves it.
enum class SettingName {
  Autostart,
  Sync,
  Track,
  ModelNames,
  HideInactive,
  InvertWheel,
  ColorText,
  Font,
  Step,
  Language,
  ActiveScreen
};

// What start-up reads before discovery (the model names and hiding steer it, the font the first
// drawing of the indicator) and what it reads after it (the active screen is only taken when it
// was discovered).
enum class SettingsPart { BeforeDiscovery, AfterDiscovery };

// The names of the stored values, shared by every store. The first five are flags.
inline constexpr std::string_view kSyncValue = "sync";
inline constexpr std::string_view kTrackValue = "track";
inline constexpr std::string_view kModelValue = "model";
inline constexpr std::string_view kHideValue = "hide";
inline constexpr std::string_view kInvertValue = "invert";
inline constexpr std::string_view kColorValue = "color";
inline constexpr std::string_view kStepValue = "step";
inline constexpr std::string_view kLangValue = "lang";
inline constexpr std::string_view kFontValue = "font";
inline constexpr std::string_view kActMonValue = "actmon";
// The autostart value's own name, as the service log names it.
inline constexpr std::string_view kAutorunName = "autorun";

// The stored name of `name`.
std::string_view StoredName(SettingName name);
// The flag `name` names in `settings`; null for a value that is no flag.
bool* Flag(Settings& settings, SettingName name);
const bool* Flag(const Settings& settings, SettingName name);

// The text a store keeps for the value `name` of `settings`, which is no flag and not autostart:
// the step in decimal, the others as they are.
std::string StoredText(const Settings& settings, SettingName name);
// Takes the stored `text` for that value; false (leaving `settings`) for a step ParseStep refuses.
bool TakeStoredText(Settings& settings, SettingName name, std::string text);

// The step is a percentage of the brightness range, so no step above a whole range is valid; the
// limit also keeps activeTarget +- Step far from the integer range.
inline constexpr int kMaxStep = 100;

// A change step as text: decimal digits only (no sign, blank or "%"), a whole number from 1 to
// kMaxStep; nullopt for anything else.
std::optional<int> ParseStep(std::string_view text);

}  // namespace dimwell
