/*
 * Maps a SettingName to its stored name and to the member of Settings that holds it. Flags are
 * reached through the pointer from Flag, while the step and the texts leave through StoredText and
 * return through TakeStoredText. Autostart has a stored name but neither route serves it, so
 * callers must use settings.autostart directly.
 */
#include "settings/settings.h"

#include <charconv>

namespace dimwell {

std::string_view StoredName(SettingName name) {
  switch (name) {
    case SettingName::Autostart:
      return kAutorunName;
    case SettingName::Sync:
      return kSyncValue;
    case SettingName::Track:
      return kTrackValue;
    case SettingName::ModelNames:
      return kModelValue;
    case SettingName::HideInactive:
      return kHideValue;
    case SettingName::InvertWheel:
      return kInvertValue;
    case SettingName::ColorText:
      return kColorValue;
    case SettingName::Font:
      return kFontValue;
    case SettingName::Step:
      return kStepValue;
    case SettingName::Language:
      return kLangValue;
    case SettingName::ActiveScreen:
      return kActMonValue;
  }
  // Every enumerator has a case above, so only a value outside the enumeration gets this empty
  // name.
  return {};
}

const bool* Flag(const Settings& settings, SettingName name) {
  switch (name) {
    case SettingName::Sync:
      return &settings.sync;
    case SettingName::Track:
      return &settings.track;
    case SettingName::ModelNames:
      return &settings.modelNames;
    case SettingName::HideInactive:
      return &settings.hideInactive;
    case SettingName::InvertWheel:
      return &settings.invertWheel;
    // Autostart lands here too although it is a bool; a caller that dereferences the result
    // unchecked, as ToggleFlag does, must not pass it.
    default:
      return nullptr;
  }
}

bool* Flag(Settings& settings, SettingName name) {
  // The cast to const selects the other overload; without it this one would call itself endlessly.
  // The const may be dropped again because settings came in non-const.
  return const_cast<bool*>(Flag(static_cast<const Settings&>(settings), name));
}

namespace {

std::string* TextValue(Settings& settings, SettingName name) {
  switch (name) {
    case SettingName::ColorText:
      return &settings.colorText;
    case SettingName::Font:
      return &settings.font;
    case SettingName::Language:
      return &settings.language;
    case SettingName::ActiveScreen:
      return &settings.activeScreen;
    default:
      return nullptr;
  }
}

}  // namespace

std::string StoredText(const Settings& settings, SettingName name) {
  switch (name) {
    case SettingName::ColorText:
      return settings.colorText;
    case SettingName::Font:
      return settings.font;
    case SettingName::Step:
      return std::to_string(settings.step);
    case SettingName::Language:
      return settings.language;
    case SettingName::ActiveScreen:
      return settings.activeScreen;
    default:
      return {};
  }
}

bool TakeStoredText(Settings& settings, SettingName name, std::string text) {
  if (name == SettingName::Step) {
    const std::optional<int> step = ParseStep(text);
    if (!step) return false;
    settings.step = *step;
    return true;
  }
  std::string* value = TextValue(settings, name);
  // Flags and autostart have no text member, so they are refused as well and settings stays
  // unchanged.
  if (value == nullptr) return false;
  *value = std::move(text);
  return true;
}

std::optional<int> ParseStep(std::string_view text) {
  int step = 0;
  const char* end = text.data() + text.size();
  // from_chars takes an optional minus and digits only; out-of-range numbers are errors.
  const auto [stop, error] = std::from_chars(text.data(), end, step);
  // "5%" yields 5 but stops before the end, "0" and "101" parse whole but miss the range, and an
  // empty text is already an error.
  if (error != std::errc() || stop != end || step < 1 || step > kMaxStep) return std::nullopt;
  return step;
}

}  // namespace dimwell
