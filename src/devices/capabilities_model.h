// The model name in a monitor's DDC/CI capabilities string, read the same way on every platform.
#pragma once

#include <string>
#include <string_view>

#include "platform/system_info.h"

namespace dimwell {

// The model name from a DDC/CI capabilities string by the strict grammar: the value of the
// "model" group among the groups inside the enclosing parentheses; "" when it has none.
std::string ParseModelName(std::string_view vcpCodes, const platform::LocaleRules& locale);

// The model name as monitor discovery takes it: the strict reading, else a tolerant reading of
// the forms real monitors send (no enclosing parentheses, blanks around group names, a model
// group never closed, "model NAME" without parentheses, a name glued in front of the next group),
// without leading and trailing blanks; "" when neither finds a name.
std::string ReadModelName(std::string_view vcpCodes, const platform::LocaleRules& locale);

}  // namespace dimwell
