#include "platform/variant.h"

#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

namespace dimwell {
namespace {

// Booleans read as numbers with True as all bits set, as the dumps and stored values have them.
constexpr int64_t kTrueNumber = -1;
constexpr int64_t kFalseNumber = 0;

// A numeric reading of a variant that keeps integers exact: an unsigned 64-bit value above the
// signed range and a huge integer text must not lose digits through double.
struct Number {
  enum class Kind { Signed, Unsigned, Real };
  Kind kind = Kind::Signed;
  int64_t i = 0;
  uint64_t u = 0;
  double d = 0;

  static Number Signed(int64_t v) { return {Kind::Signed, v, 0, 0}; }
  static Number Unsigned(uint64_t v) { return {Kind::Unsigned, 0, v, 0}; }
  static Number Real(double v) { return {Kind::Real, 0, 0, v}; }

  double AsDouble() const {
    switch (kind) {
      case Kind::Signed:
        return static_cast<double>(i);
      case Kind::Unsigned:
        return static_cast<double>(u);
      case Kind::Real:
        return d;
    }
    return d;
  }
};

std::string_view TrimBlanks(std::string_view text) {
  constexpr std::string_view kBlanks = " \t";
  const auto first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

template <typename T>
bool ParseWhole(std::string_view text, T& out) {
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end;
}

// Decimal notation only: from_chars alone would also take "inf", "nan" and hexadecimal floats.
bool LooksDecimal(std::string_view text) {
  const auto digits = text.substr(!text.empty() && text.front() == '-' ? 1 : 0);
  return !digits.empty() && (std::isdigit(static_cast<unsigned char>(digits.front())) ||
                             (digits.front() == '.' && digits.size() > 1 &&
                              std::isdigit(static_cast<unsigned char>(digits[1]))));
}

std::optional<Number> ParseNumber(std::string_view text) {
  text = TrimBlanks(text);
  // from_chars rejects an explicit plus sign, which decimal texts may carry.
  if (text.size() > 1 && text.front() == '+' && text[1] != '-') text.remove_prefix(1);
  if (!LooksDecimal(text)) return std::nullopt;
  if (int64_t i; ParseWhole(text, i)) return Number::Signed(i);
  if (uint64_t u; ParseWhole(text, u)) return Number::Unsigned(u);
  if (double d; ParseWhole(text, d) && std::isfinite(d)) return Number::Real(d);
  return std::nullopt;
}

std::string Quoted(std::string_view text) {
  return "\"" + std::string(text) + "\"";
}

[[noreturn]] void ThrowNotNumber(std::string_view text) {
  throw EVariantError("Could not convert the text " + Quoted(text) + " to a number");
}

// Rounds half to even, as variant conversions of fractional values do.
double RoundHalfEven(double d) {
  const double floor = std::floor(d);
  const double fraction = d - floor;
  const bool floorIsOdd = std::fmod(floor, 2.0) != 0.0;
  return (fraction > 0.5 || (fraction == 0.5 && floorIsOdd)) ? floor + 1.0 : floor;
}

template <typename T>
T ToIntegral(const Number& n, std::string_view typeName) {
  const auto outOfRange = [&] {
    return EVariantError("The value is out of the range of " + std::string(typeName));
  };
  switch (n.kind) {
    case Number::Kind::Signed:
      if (!std::in_range<T>(n.i)) throw outOfRange();
      return static_cast<T>(n.i);
    case Number::Kind::Unsigned:
      if (!std::in_range<T>(n.u)) throw outOfRange();
      return static_cast<T>(n.u);
    case Number::Kind::Real: {
      const double r = RoundHalfEven(n.d);
      // Powers of two are exact in double, so the bounds themselves carry no rounding error.
      const double upper = std::ldexp(1.0, std::numeric_limits<T>::digits);
      const double lower = std::numeric_limits<T>::is_signed ? -upper : 0.0;
      if (!(r >= lower && r < upper)) throw outOfRange();
      return static_cast<T>(r);
    }
  }
  throw outOfRange();
}

bool SameNumber(const Number& l, const Number& r);

// A double equals an integer only when it holds exactly that whole number.
bool RealEqualsIntegral(double d, const Number& integral) {
  if (!std::isfinite(d) || std::trunc(d) != d) return false;
  const double twoPow63 = std::ldexp(1.0, 63);
  if (d >= -twoPow63 && d < twoPow63)
    return SameNumber(Number::Signed(static_cast<int64_t>(d)), integral);
  if (d >= 0 && d < 2 * twoPow63)
    return SameNumber(Number::Unsigned(static_cast<uint64_t>(d)), integral);
  return false;
}

bool SameNumber(const Number& l, const Number& r) {
  using Kind = Number::Kind;
  if (l.kind == Kind::Real && r.kind == Kind::Real) return l.d == r.d;
  if (l.kind == Kind::Real) return RealEqualsIntegral(l.d, r);
  if (r.kind == Kind::Real) return RealEqualsIntegral(r.d, l);
  if (l.kind == Kind::Signed && r.kind == Kind::Signed) return l.i == r.i;
  if (l.kind == Kind::Unsigned && r.kind == Kind::Unsigned) return l.u == r.u;
  // Mixed signedness: cmp_equal keeps -1 from matching the largest unsigned value.
  return l.kind == Kind::Signed ? std::cmp_equal(l.i, r.u) : std::cmp_equal(l.u, r.i);
}

bool EqualsIgnoringAsciiCase(std::string_view l, std::string_view r) {
  if (l.size() != r.size()) return false;
  for (size_t k = 0; k < l.size(); ++k) {
    if (std::tolower(static_cast<unsigned char>(l[k])) !=
        std::tolower(static_cast<unsigned char>(r[k])))
      return false;
  }
  return true;
}

constexpr std::string_view kTrueText = "True";
constexpr std::string_view kFalseText = "False";

// "True" and "False" in any case, or a number (non-zero is true); nullopt for any other text.
std::optional<bool> BoolOfText(std::string_view text) {
  text = TrimBlanks(text);
  if (EqualsIgnoringAsciiCase(text, kTrueText)) return true;
  if (EqualsIgnoringAsciiCase(text, kFalseText)) return false;
  if (const auto n = ParseNumber(text)) return !SameNumber(*n, Number::Signed(0));
  return std::nullopt;
}

}  // namespace

Variant Variant::Array(std::vector<Variant> items, uint16_t elementType) {
  VariantArray array;
  array.bounds.emplace_back(0, static_cast<int32_t>(items.size()) - 1);
  array.items = std::move(items);
  array.elementType = elementType;
  return Variant(std::move(array));
}

uint16_t Variant::Type() const {
  struct Visitor {
    uint16_t operator()(std::monostate) const { return varEmpty; }
    uint16_t operator()(NullTag) const { return varNull; }
    uint16_t operator()(bool) const { return varBoolean; }
    uint16_t operator()(int32_t) const { return varInteger; }
    uint16_t operator()(uint32_t) const { return varLongWord; }
    uint16_t operator()(int64_t) const { return varInt64; }
    uint16_t operator()(uint64_t) const { return varUInt64; }
    uint16_t operator()(double) const { return varDouble; }
    uint16_t operator()(const std::string&) const { return varUString; }
    uint16_t operator()(const ArrayPtr& a) const { return varArray | a->elementType; }
  };
  return std::visit(Visitor{}, value_);
}

bool Variant::IsNumeric() const {
  return std::holds_alternative<int32_t>(value_) || std::holds_alternative<uint32_t>(value_) ||
         std::holds_alternative<int64_t>(value_) || std::holds_alternative<uint64_t>(value_) ||
         std::holds_alternative<double>(value_);
}

const VariantArray* Variant::AsArray() const {
  const auto* array = std::get_if<ArrayPtr>(&value_);
  return array ? array->get() : nullptr;
}

namespace {

// The numeric reading of any variant; an array or a text that is no number throws.
struct NumberOf {
  Number operator()(std::monostate) const { return Number::Signed(0); }
  Number operator()(Variant::NullTag) const { return Number::Signed(0); }
  Number operator()(bool b) const { return Number::Signed(b ? kTrueNumber : kFalseNumber); }
  Number operator()(int32_t v) const { return Number::Signed(v); }
  Number operator()(uint32_t v) const { return Number::Unsigned(v); }
  Number operator()(int64_t v) const { return Number::Signed(v); }
  Number operator()(uint64_t v) const { return Number::Unsigned(v); }
  Number operator()(double v) const { return Number::Real(v); }
  Number operator()(const std::string& s) const {
    if (auto n = ParseNumber(s)) return *n;
    ThrowNotNumber(s);
  }
  Number operator()(const std::shared_ptr<const VariantArray>&) const {
    throw EVariantError("Could not convert an array to a number");
  }
};

}  // namespace

int64_t Variant::ToInt64() const {
  return ToIntegral<int64_t>(std::visit(NumberOf{}, value_), "Int64");
}

int32_t Variant::ToInt() const {
  return ToIntegral<int32_t>(std::visit(NumberOf{}, value_), "Integer");
}

uint32_t Variant::ToUInt32() const {
  return ToIntegral<uint32_t>(std::visit(NumberOf{}, value_), "LongWord");
}

double Variant::ToDouble() const {
  return std::visit(NumberOf{}, value_).AsDouble();
}

bool Variant::ToBool() const {
  if (const auto* text = std::get_if<std::string>(&value_)) {
    if (const auto flag = BoolOfText(*text)) return *flag;
    throw EVariantError("Could not convert the text " + Quoted(*text) + " to a boolean");
  }
  return !SameNumber(std::visit(NumberOf{}, value_), Number::Signed(0));
}

std::string Variant::ToString() const {
  struct Visitor {
    std::string operator()(std::monostate) const { return {}; }
    std::string operator()(NullTag) const { return {}; }
    std::string operator()(bool b) const { return std::string(b ? kTrueText : kFalseText); }
    std::string operator()(int32_t v) const { return std::to_string(v); }
    std::string operator()(uint32_t v) const { return std::to_string(v); }
    std::string operator()(int64_t v) const { return std::to_string(v); }
    std::string operator()(uint64_t v) const { return std::to_string(v); }
    std::string operator()(double v) const {
      // Long enough for the shortest round-trip form of any double, e.g. -2.2250738585072014e-308.
      std::array<char, 32> buffer{};
      const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), v);
      return std::string(buffer.data(), result.ptr);
    }
    std::string operator()(const std::string& s) const { return s; }
    std::string operator()(const ArrayPtr&) const { return {}; }
  };
  return std::visit(Visitor{}, value_);
}

bool operator==(const Variant& l, const Variant& r) {
  if (l.IsNull() || r.IsNull()) return l.IsNull() && r.IsNull();
  const VariantArray* la = l.AsArray();
  const VariantArray* ra = r.AsArray();
  if (la || ra) return la && ra && la->bounds == ra->bounds && la->items == ra->items;
  if (l.IsText() && r.IsText()) return l.ToString() == r.ToString();
  // An empty value against a text is the empty text; against anything else it is the number 0.
  if (l.IsEmpty() && r.IsText()) return r.ToString().empty();
  if (r.IsEmpty() && l.IsText()) return l.ToString().empty();
  const bool lBool = std::holds_alternative<bool>(l.value_);
  const bool rBool = std::holds_alternative<bool>(r.value_);
  // A boolean against a text reads the text as a boolean ("true", "0", ...); a text that is no
  // boolean is simply a different value.
  if ((lBool && r.IsText()) || (rBool && l.IsText())) {
    const auto textFlag = BoolOfText(lBool ? r.ToString() : l.ToString());
    return textFlag == std::get<bool>(lBool ? l.value_ : r.value_);
  }
  // Numerically from here on; a text that is no number is simply a different value.
  const auto reading = [](const Variant& v) -> std::optional<Number> {
    return v.IsText() ? ParseNumber(v.ToString()) : std::visit(NumberOf{}, v.value_);
  };
  const auto ln = reading(l);
  const auto rn = reading(r);
  return ln && rn && SameNumber(*ln, *rn);
}

std::string_view Variant::TypeName(uint16_t code) {
  static constexpr std::pair<uint16_t, std::string_view> kNames[] = {
      {0, "Empty"},   {1, "Null"},      {2, "SmallInt"},    {3, "Integer"},  {4, "Single"},
      {5, "Double"},  {6, "Currency"},  {7, "Date"},        {8, "OleStr"},   {9, "Dispatch"},
      {10, "Error"},  {11, "Boolean"},  {12, "Variant"},    {13, "Unknown"}, {16, "ShortInt"},
      {17, "Byte"},   {18, "Word"},     {19, "LongWord"},   {20, "Int64"},   {21, "UInt64"},
      {36, "Record"}, {72, "StrArg"},   {73, "Object"},     {74, "UStrArg"}, {256, "String"},
      {257, "Any"},   {258, "UString"}, {4095, "TypeMask"},
  };
  const uint16_t base = code & varTypeMask;
  for (const auto& [known, name] : kNames) {
    if (known == base) return name;
  }
  return {};
}

}  // namespace dimwell
