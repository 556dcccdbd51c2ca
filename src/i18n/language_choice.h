// ChooseLanguage: decides the interface language once per run and gives the settings window, the
// documentation page and the tray menu's words (store["lang"]) their texts.
#pragma once

#include "core/context.h"
#include "settings/settings_form.h"

namespace dimwell {

// The language is the entry chosen in languageList, or the system's interface language for
// "System (auto)"; a name that mentions neither Russian nor Ukrainian gives English. Runs at
// start-up after the settings have been read and before the tray menu is built; store must exist.
void ChooseLanguage(const Context& ctx, SettingsForm& form);

}  // namespace dimwell
