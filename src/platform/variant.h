// The variant value stored in the associative tree and exchanged with the platform's services.
//
// Conversion rules the rest of the program relies on:
//  - An unset (Empty) value reads as 0, false or the empty text; Null reads the same way.
//  - A text converts to a number by parsing it as a decimal number (surrounding blanks allowed);
//    anything else throws EVariantError. Integer texts convert exactly, texts with a fraction or
//    exponent go through double and are rounded half to even.
//  - Booleans convert to the texts "True" and "False" and to the numbers -1 and 0; texts "True"
//    and "False" (any case) and numeric texts convert to booleans.
//  - Equality: two texts compare exactly (case-sensitive, no locale); a number and a text compare
//    numerically (the text is converted, and a text that is no number is simply unequal); an empty
//    value compares as 0 with a number and as "" with a text.
//
// Texts are UTF-8 throughout the portable code; backends convert at the platform boundary.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace dimwell {

// A failed conversion, e.g. a text that is not a number read as an integer.
class EVariantError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Variant type codes, numbered as the dump of the tree writes them (256 = one-byte string,
// 258 = UString).
enum VarType : uint16_t {
  varEmpty = 0,
  varNull = 1,
  varInteger = 3,
  varDouble = 5,
  varBoolean = 11,
  varLongWord = 19,
  varInt64 = 20,
  varUInt64 = 21,
  varUString = 258,
  varArray = 0x2000,
  varTypeMask = 0x0FFF,
};

class Variant;

// A (possibly multi-dimensional) array value, as a panel service delivers level lists and name
// fields. Elements are stored in row-major order; `bounds` holds (low, high) per dimension.
struct VariantArray {
  std::vector<std::pair<int32_t, int32_t>> bounds;
  std::vector<Variant> items;
  uint16_t elementType = varEmpty;

  int DimCount() const { return static_cast<int>(bounds.size()); }
};

class Variant {
 public:
  struct NullTag {};

  Variant() = default;
  Variant(NullTag) : value_(NullTag{}) {}
  Variant(bool b) : value_(b) {}
  Variant(int32_t i) : value_(i) {}
  Variant(uint32_t u) : value_(u) {}
  Variant(int64_t i) : value_(i) {}
  Variant(uint64_t u) : value_(u) {}
  Variant(double d) : value_(d) {}
  Variant(std::string s) : value_(std::move(s)) {}
  Variant(std::string_view s) : value_(std::string(s)) {}
  Variant(const char* s) : value_(std::string(s)) {}
  Variant(VariantArray a) : value_(std::make_shared<const VariantArray>(std::move(a))) {}

  static Variant Null() { return Variant(NullTag{}); }
  // A one-dimensional array with bounds 0..n-1.
  static Variant Array(std::vector<Variant> items, uint16_t elementType = varInteger);

  // The type code; arrays carry varArray | element type.
  uint16_t Type() const;
  bool IsEmpty() const { return std::holds_alternative<std::monostate>(value_); }
  bool IsNull() const { return std::holds_alternative<NullTag>(value_); }
  bool IsText() const { return std::holds_alternative<std::string>(value_); }
  bool IsNumeric() const;  // integer or floating types, not booleans
  bool IsArray() const { return std::holds_alternative<ArrayPtr>(value_); }
  // Null while the value is not an array.
  const VariantArray* AsArray() const;

  // Conversions; throw EVariantError where the value cannot be converted.
  int64_t ToInt64() const;
  int32_t ToInt() const;  // also throws when the value leaves the 32-bit range
  uint32_t ToUInt32() const;
  double ToDouble() const;
  bool ToBool() const;
  std::string ToString() const;  // arrays give the empty text

  friend bool operator==(const Variant& l, const Variant& r);

  // The name Dump prints for a type code (its low 12 bits); unknown codes give "".
  static std::string_view TypeName(uint16_t code);

 private:
  using ArrayPtr = std::shared_ptr<const VariantArray>;
  std::variant<std::monostate, NullTag, bool, int32_t, uint32_t, int64_t, uint64_t, double,
               std::string, ArrayPtr>
      value_;
};

}  // namespace dimwell
