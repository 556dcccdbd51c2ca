// Late-bound calls on WMI scripting objects through IDispatch, by member name, as a script makes
// them. Failures become the WMI seam's exceptions: an exception the object raised
// (DISP_E_EXCEPTION) is a WmiScriptError with its description, or with its error code in hex
// where it has none; anything else, including an unknown member name, is a WmiFailure naming the
// call and its HRESULT.
#pragma once

#include <windows.h>
// After windows.h, which it needs.
#include <oaidl.h>

#include <string_view>
#include <vector>

#include "platform/variant.h"
#include "platform/win32/com_variant.h"
#include "platform/win32/unique_handle.h"

namespace dimwell::win32 {

UniqueVariant GetProperty(IDispatch& object, std::string_view property);
UniqueVariant CallMethod(IDispatch& object, std::string_view method,
                         const std::vector<Variant>& args);
// The collection's enumerator (its _NewEnum property).
ComPtr<IEnumVARIANT> NewEnum(IDispatch& collection);

// The scripting object an object value (VT_DISPATCH or VT_UNKNOWN) holds; `what` names the value
// in the WmiFailure thrown when it holds none.
ComPtr<IDispatch> DispatchOf(const UniqueVariant& value, std::string_view what);

// A failed call that is no Invoke (an enumerator's Next, say): the description the object left
// through the COM error object makes it a WmiScriptError, else it is a WmiFailure.
[[noreturn]] void ThrowCallFailure(HRESULT result, std::string_view call);

}  // namespace dimwell::win32
