// COM automation values: owning wrappers for BSTR and VARIANT, and the conversion between VARIANT
// and the program's Variant. WMI scripting objects answer every property as a VARIANT and take
// method arguments as VARIANTs, so this is the only place where the two value worlds meet.
#pragma once

#include <windows.h>
// After windows.h, which it needs.
#include <oleauto.h>

#include <string>
#include <vector>

#include "platform/variant.h"

namespace dimwell::win32 {

// A BSTR that is freed with SysFreeString.
class UniqueBstr {
 public:
  UniqueBstr() = default;
  ~UniqueBstr() { SysFreeString(bstr_); }
  UniqueBstr(const UniqueBstr&) = delete;
  UniqueBstr& operator=(const UniqueBstr&) = delete;

  BSTR Get() const { return bstr_; }
  // For out-parameters: frees the old string first.
  BSTR* Put() {
    SysFreeString(bstr_);
    bstr_ = nullptr;
    return &bstr_;
  }

 private:
  BSTR bstr_ = nullptr;
};

// A VARIANT that is cleared (its string, array or interface released) when it goes.
class UniqueVariant {
 public:
  UniqueVariant() { VariantInit(&value_); }
  ~UniqueVariant() { VariantClear(&value_); }
  UniqueVariant(UniqueVariant&& other) noexcept : value_(other.value_) {
    VariantInit(&other.value_);
  }
  UniqueVariant& operator=(UniqueVariant&&) = delete;
  UniqueVariant(const UniqueVariant&) = delete;
  UniqueVariant& operator=(const UniqueVariant&) = delete;

  const VARIANT& Get() const { return value_; }
  VARIANT* Put() {
    VariantClear(&value_);
    return &value_;
  }

 private:
  VARIANT value_;
};

// Method arguments in the order IDispatch::Invoke wants them: the last argument first.
class DispatchArguments {
 public:
  // Throws WmiFailure for a value that has no automation counterpart (an array).
  explicit DispatchArguments(const std::vector<Variant>& args);

  DISPPARAMS Params();

 private:
  // A member of its own, so that the arguments made before a failing one are cleared as well.
  struct ClearedOnExit {
    ClearedOnExit() = default;
    ~ClearedOnExit();
    ClearedOnExit(const ClearedOnExit&) = delete;
    ClearedOnExit& operator=(const ClearedOnExit&) = delete;
    std::vector<VARIANTARG> items;
  };
  ClearedOnExit reversed_;
};

// UTF-8 text of a BSTR; a null BSTR is the empty text, as COM defines it.
std::string BstrToUtf8(BSTR text);

// The program's value for a VARIANT: integers, reals, booleans, texts (as UTF-8), Empty, Null and
// SAFEARRAYs of any of these or of VARIANTs, with their bounds. Throws WmiFailure for anything
// else (interfaces, dates, by-reference values), which no property the program reads delivers.
Variant FromComVariant(const VARIANT& value);

}  // namespace dimwell::win32
