// Byte-wise collation and ASCII case mapping: the rules a tree test expects when its keys are plain
// ASCII and the order it asserts is the order of the bytes.
#pragma once

#include "platform/system_info.h"

namespace dimwell::test {

class OrdinalLocale final : public platform::LocaleRules {
 public:
  char32_t ToUpper(char32_t c) const override { return (c >= U'a' && c <= U'z') ? c - 32 : c; }
  int Compare(std::string_view l, std::string_view r) const override { return l.compare(r); }
};

}  // namespace dimwell::test
