// The process-wide user locale, as the runtime library of a native program reads it once from the
// system. The backend installs its LocaleRules at start; until then (and in code that runs without
// a backend) an ordinal, ASCII-only rule set applies.
#pragma once

#include "platform/system_info.h"

namespace dimwell {

const platform::LocaleRules& UserLocale();
// `rules` must outlive its installation; null restores the ordinal rules.
void SetUserLocale(const platform::LocaleRules* rules);

}  // namespace dimwell
