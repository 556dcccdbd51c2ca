// The persistent settings: the program's key under the current user and the autostart value.
//
// At run time the settings live in the settings window's controls (and in Step and ActMon);
// reading a setting means setting its control, whose handler then writes the same value back.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/context.h"
#include "settings/settings_form.h"
#include "tray/text_tray_icon.h"

namespace dimwell {

inline constexpr std::string_view kSettingsKey = "\\SOFTWARE\\Dimwell";
inline constexpr std::string_view kRunKey = "\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
// The autostart value is named after the application title.
inline constexpr std::string_view kAutorunValue = "Dimwell";

// Values of the program's key. The first five are flags by presence: only whether the value
// exists counts, never its content.
inline constexpr std::string_view kSyncValue = "sync";
inline constexpr std::string_view kTrackValue = "track";
inline constexpr std::string_view kModelValue = "model";
inline constexpr std::string_view kHideValue = "hide";
// The wheel over the icon steps the other way: for a mouse or a tray whose turns arrive reversed.
inline constexpr std::string_view kInvertValue = "invert";
inline constexpr std::string_view kColorValue = "color";
inline constexpr std::string_view kStepValue = "step";
inline constexpr std::string_view kLangValue = "lang";
inline constexpr std::string_view kFontValue = "font";
inline constexpr std::string_view kActMonValue = "actmon";

// The step is a percentage of the brightness range, so no step above a whole range is valid; the
// limit also keeps CurValue +- Step far from the integer range.
inline constexpr int kMaxStep = 100;

// The settings routines and the settings window's handlers act only while RunState > 0 and Store
// exists: nothing is read or written during shutdown.
// Logs the failure of a registry access as `entry`, in the words of the platform's store.
void LogRegistryFailure(const Context& ctx, std::string_view entry);

bool SettingsMayAct(const AppState& state);

// The autostart value's content: the running executable's full path in double quotes.
std::string AutorunCommand(platform::SystemInfo& system);

// A change step as text: decimal digits only (no sign, blank or "%"), a whole number from 1 to
// kMaxStep; nullopt for anything else.
std::optional<int> ParseStep(std::string_view text);

// Start-up, before the first indicator refresh and discovery: the model and hiding flags and the
// indicator face. A missing program key leaves the design defaults; a key that exists but cannot
// be opened is logged.
void PrereadOptions(const Context& ctx, SettingsForm& form);

// Start-up, after discovery: autostart, tracking, synchronisation, the stored active device (only
// when discovered and active), the colour (also given to `icon`), the step and the language.
//
// Stored values the program cannot use are ignored as if absent, so the defaults hold:
//  - a value of a non-text type (a text value is REG_SZ or REG_EXPAND_SZ, read as it stands) -
//    except for the flags, whose content is never read;
//  - a "step" that is not a whole number from 1 to kMaxStep ("0", "-5", "50%", "abc", a number
//    beyond the integer range): Step stays 5 and the list keeps "5%";
//  - an "actmon" that names no discovered active device.
// A "font" or "lang" that matches no entry leaves its list without a selection, and a "color" that
// does not parse is kept as typed (its colour value -1 draws the number in white).
void readOptions(const Context& ctx, SettingsForm& form, TTextTrayIcon& icon);

// Stores ActMon as "actmon" so that the next start (or a restarted instance) selects the same
// device. Acts only while RunState > 0 and Store exists.
void SaveActMon(const Context& ctx);

}  // namespace dimwell
