/*
 * One pointer holds the rules in force; it falls back to the built-in ordinal set, so UserLocale
 * can dereference it unchecked.
 */
#include "core/user_locale.h"

namespace dimwell {
namespace {

class OrdinalLocale final : public platform::LocaleRules {
 public:
  // U'a' (97) becomes U'A' (65); U+00E9 stays as it is.
  char32_t ToUpper(char32_t c) const override { return (c >= U'a' && c <= U'z') ? c - 32 : c; }
  int Compare(std::string_view l, std::string_view r) const override { return l.compare(r); }
};

const OrdinalLocale kOrdinal;
const platform::LocaleRules* installed = &kOrdinal;

}  // namespace

const platform::LocaleRules& UserLocale() {
  return *installed;
}

void SetUserLocale(const platform::LocaleRules* rules) {
  installed = rules ? rules : &kOrdinal;
}

}  // namespace dimwell
