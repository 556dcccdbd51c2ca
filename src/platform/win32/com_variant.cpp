#include "platform/win32/com_variant.h"

#include <string_view>

#include "platform/win32/com_failure.h"
#include "platform/win32/wide_text.h"
#include "windows/wmi.h"

namespace dimwell::win32 {

namespace {

[[noreturn]] void ThrowUnsupported(VARTYPE type) {
  throw platform::WmiFailure("VARIANT type " + std::to_string(type) +
                             " has no counterpart in the program");
}

VARIANTARG ToComVariant(const Variant& value) {
  VARIANTARG arg;
  VariantInit(&arg);
  switch (value.Type()) {
    case varEmpty:
      break;
    case varNull:
      arg.vt = VT_NULL;
      break;
    case varBoolean:
      arg.vt = VT_BOOL;
      arg.boolVal = value.ToBool() ? VARIANT_TRUE : VARIANT_FALSE;
      break;
    case varInteger:
      arg.vt = VT_I4;
      arg.lVal = value.ToInt();
      break;
    case varLongWord:
      arg.vt = VT_UI4;
      arg.ulVal = value.ToUInt32();
      break;
    case varInt64:
      arg.vt = VT_I8;
      arg.llVal = value.ToInt64();
      break;
    case varDouble:
      arg.vt = VT_R8;
      arg.dblVal = value.ToDouble();
      break;
    case varUString: {
      const std::wstring text = Widen(value.ToString());
      arg.bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
      if (arg.bstrVal == nullptr) ThrowComFailure("SysAllocStringLen", E_OUTOFMEMORY);
      arg.vt = VT_BSTR;
      break;
    }
    default:
      throw platform::WmiFailure("a Variant of type " + std::to_string(value.Type()) +
                                 " cannot be passed to a scripting object");
  }
  return arg;
}

Variant FromScalar(const VARIANT& value) {
  switch (value.vt) {
    case VT_EMPTY:
      return Variant();
    case VT_NULL:
      return Variant::Null();
    case VT_I1:
      return Variant(static_cast<int32_t>(value.cVal));
    case VT_UI1:
      return Variant(static_cast<int32_t>(value.bVal));
    case VT_I2:
      return Variant(static_cast<int32_t>(value.iVal));
    case VT_UI2:
      return Variant(static_cast<int32_t>(value.uiVal));
    case VT_I4:
      return Variant(static_cast<int32_t>(value.lVal));
    case VT_INT:
      return Variant(static_cast<int32_t>(value.intVal));
    case VT_UI4:
      return Variant(static_cast<uint32_t>(value.ulVal));
    case VT_UINT:
      return Variant(static_cast<uint32_t>(value.uintVal));
    case VT_I8:
      return Variant(static_cast<int64_t>(value.llVal));
    case VT_UI8:
      return Variant(static_cast<uint64_t>(value.ullVal));
    case VT_R4:
      return Variant(static_cast<double>(value.fltVal));
    case VT_R8:
      return Variant(value.dblVal);
    case VT_BOOL:
      return Variant(value.boolVal != VARIANT_FALSE);
    case VT_BSTR:
      return Variant(BstrToUtf8(value.bstrVal));
    default:
      ThrowUnsupported(value.vt);
  }
}

// One element, read through SafeArrayGetElement so that the memory layout of the array (its
// dimensions are stored column-major, in reverse order) never matters. Strings, variants and
// interfaces come back as copies that the UniqueVariant frees.
Variant ArrayElement(SAFEARRAY* array, VARTYPE elementType, LONG* index) {
  UniqueVariant element;
  if (elementType == VT_VARIANT) {
    CheckHresult(SafeArrayGetElement(array, index, element.Put()), "SafeArrayGetElement");
    return FromComVariant(element.Get());
  }
  VARIANT* raw = element.Put();
  // Larger elements (DECIMAL, records) would not fit the VARIANT's value field.
  if (SafeArrayGetElemsize(array) > sizeof(raw->llVal)) ThrowUnsupported(VT_ARRAY | elementType);
  CheckHresult(SafeArrayGetElement(array, index, &raw->llVal), "SafeArrayGetElement");
  // Set only now: until the element is there, there is nothing to free.
  raw->vt = elementType;
  return FromScalar(*raw);
}

// The dimensions in the program's order (first dimension first), elements row-major: the last
// index runs fastest. SafeArrayGetElement takes the index of dimension d (counted from 1, as
// SafeArrayGetLBound counts) at position d - 1.
Variant FromSafeArray(VARTYPE elementType, SAFEARRAY* array) {
  if (array == nullptr) ThrowUnsupported(VT_ARRAY | elementType);
  VariantArray result;
  result.elementType = elementType;
  const UINT dimensions = SafeArrayGetDim(array);
  size_t count = dimensions == 0 ? 0 : 1;
  for (UINT d = 1; d <= dimensions; ++d) {
    LONG low = 0;
    LONG high = 0;
    CheckHresult(SafeArrayGetLBound(array, d, &low), "SafeArrayGetLBound");
    CheckHresult(SafeArrayGetUBound(array, d, &high), "SafeArrayGetUBound");
    result.bounds.emplace_back(low, high);
    count *= high < low ? 0 : static_cast<size_t>(high - low) + 1;
  }
  std::vector<LONG> index;
  for (const auto& bounds : result.bounds)
    index.push_back(bounds.first);
  result.items.reserve(count);
  for (size_t n = 0; n < count; ++n) {
    result.items.push_back(ArrayElement(array, elementType, index.data()));
    for (size_t d = dimensions; d-- > 0;) {
      if (++index[d] <= result.bounds[d].second) break;
      index[d] = result.bounds[d].first;
    }
  }
  return Variant(std::move(result));
}

}  // namespace

DispatchArguments::DispatchArguments(const std::vector<Variant>& args) {
  // Reserved first, so that no argument is made that the vector could not take.
  reversed_.items.reserve(args.size());
  for (auto it = args.rbegin(); it != args.rend(); ++it)
    reversed_.items.push_back(ToComVariant(*it));
}

DispatchArguments::ClearedOnExit::~ClearedOnExit() {
  for (VARIANTARG& item : items)
    VariantClear(&item);
}

DISPPARAMS DispatchArguments::Params() {
  return DISPPARAMS{reversed_.items.data(), nullptr, static_cast<UINT>(reversed_.items.size()), 0};
}

std::string BstrToUtf8(BSTR text) {
  return Narrow(std::wstring_view(text, text == nullptr ? 0 : SysStringLen(text)));
}

Variant FromComVariant(const VARIANT& value) {
  if ((value.vt & VT_BYREF) != 0) ThrowUnsupported(value.vt);
  if ((value.vt & VT_ARRAY) != 0) return FromSafeArray(value.vt & VT_TYPEMASK, value.parray);
  return FromScalar(value);
}

}  // namespace dimwell::win32
