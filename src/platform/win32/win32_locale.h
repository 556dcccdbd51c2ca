// The user's locale rules for case mapping and collation, as the system applies them to the user's
// default locale.
#pragma once

#include "platform/system_info.h"

namespace dimwell::win32 {

class Win32Locale final : public platform::LocaleRules {
 public:
  char32_t ToUpper(char32_t c) const override;
  // CompareStringEx of the user's locale without flags; throws std::system_error when the system
  // refuses.
  int Compare(std::string_view l, std::string_view r) const override;
};

}  // namespace dimwell::win32
