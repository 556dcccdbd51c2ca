/*
 * Implements the IDispatch plumbing that derived objects share, leaving them to supply Members and
 * Call. A caller first turns a name into a DISPID through GetIDsOfNames, then passes that DISPID
 * to Invoke, which puts the arguments in call order, runs Call and translates its exceptions into
 * HRESULTs. The argument helpers are meant for use inside Call, since they report a bad type by
 * throwing HresultError. Objects are counted from one and delete themselves, so they must be
 * created with new.
 */
#include "wine/standin/scripting_object.h"

#include <algorithm>
#include <cwctype>
#include <memory>

#include "platform/win32/wide_text.h"
#include "windows/wmi.h"

namespace dimwell::wine_test {

bool SameName(std::wstring_view l, std::wstring_view r) {
  if (l.size() != r.size()) return false;
  for (size_t i = 0; i < l.size(); ++i) {
    if (std::towlower(l[i]) != std::towlower(r[i])) return false;
  }
  return true;
}

namespace {

// An argument that a script left out arrives as this error value.
bool Missing(const VARIANT& value) {
  return value.vt == VT_ERROR && value.scode == DISP_E_PARAMNOTFOUND;
}

// The strings placed in the exception record pass to the caller, who frees them. The return value
// is the same when the caller gave no record; only the description is lost.
HRESULT Raise(EXCEPINFO* exception, std::string_view description) {
  if (exception != nullptr) {
    *exception = EXCEPINFO{};
    exception->bstrSource = SysAllocString(L"SWbemServicesEx");
    const std::wstring text = win32::Widen(description);
    exception->bstrDescription = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    exception->scode = kWbemFailed;
  }
  return DISP_E_EXCEPTION;
}

}  // namespace

HRESULT ScriptingObject::QueryInterface(REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  if (iid == IID_IUnknown || iid == IID_IDispatch) {
    *object = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

ULONG ScriptingObject::AddRef() {
  return ++references_;
}

ULONG ScriptingObject::Release() {
  // The count is kept in a local because the member is gone once the object is deleted.
  const ULONG left = --references_;
  if (left == 0) delete this;
  return left;
}

HRESULT ScriptingObject::GetTypeInfoCount(UINT* count) {
  if (count == nullptr) return E_POINTER;
  *count = 0;
  return S_OK;
}

HRESULT ScriptingObject::GetTypeInfo(UINT, LCID, ITypeInfo**) {
  return DISP_E_BADINDEX;
}

HRESULT ScriptingObject::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
  if (names == nullptr || ids == nullptr || count == 0) return E_INVALIDARG;
  // Named arguments are not offered: only the member's own name can be known.
  for (UINT n = 1; n < count; ++n)
    ids[n] = DISPID_UNKNOWN;
  ids[0] = DISPID_UNKNOWN;
  const std::vector<std::wstring_view> members = Members();
  // Positions are shifted by one because DISPID 0 denotes an object's default member: the first
  // name gets 1, the second 2.
  for (size_t m = 0; m < members.size(); ++m) {
    if (SameName(members[m], names[0])) ids[0] = static_cast<DISPID>(m + 1);
  }
  // This name resolves on every object, listed or not; Call decides whether the object can be
  // enumerated.
  if (SameName(names[0], L"_NewEnum")) ids[0] = DISPID_NEWENUM;
  return ids[0] == DISPID_UNKNOWN || count > 1 ? DISP_E_UNKNOWNNAME : S_OK;
}

HRESULT ScriptingObject::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params,
                                VARIANT* result, EXCEPINFO* exception, UINT*) {
  if (params == nullptr) return E_INVALIDARG;
  if (params->cNamedArgs != 0) return DISP_E_NONAMEDARGS;
  // IDispatch hands the arguments over last first.
  std::vector<VARIANT> args(params->rgvarg, params->rgvarg + params->cArgs);
  // For a call f(a, b, c) the array arrives as c, b, a, and afterwards index 0 is a. The copies
  // are shallow: strings and objects still belong to the caller, so they are not cleared here.
  std::reverse(args.begin(), args.end());
  VARIANT value;
  VariantInit(&value);
  try {
    Call(id, flags, args, value);
  } catch (const platform::WmiScriptError& error) {
    VariantClear(&value);
    return Raise(exception, error.Description());
  } catch (const platform::WmiFailure& error) {
    VariantClear(&value);
    return Raise(exception, error.what());
  } catch (const HresultError& error) {
    VariantClear(&value);
    return error.Code();
  } catch (const std::exception& error) {
    VariantClear(&value);
    return Raise(exception, std::string("stand-in failure: ") + error.what());
  }
  // A plain copy hands any string, array or object in the value to the caller, so it is cleared
  // only when nobody takes it.
  if (result != nullptr) {
    *result = value;
  } else {
    VariantClear(&value);
  }
  return S_OK;
}

VARIANT ArgumentAs(const std::vector<VARIANT>& args, size_t index, VARTYPE type,
                   const VARIANT& fallback) {
  VARIANT converted;
  VariantInit(&converted);
  // With two arguments, index 2 yields the fallback, as does an argument skipped in the middle.
  // The fallback goes through the same conversion.
  const VARIANT& given = index < args.size() && !Missing(args[index]) ? args[index] : fallback;
  // VariantChangeType only reads its source, whatever its declaration says.
  const HRESULT outcome = VariantChangeType(&converted, const_cast<VARIANT*>(&given), 0, type);
  if (FAILED(outcome)) throw HresultError(DISP_E_TYPEMISMATCH);
  return converted;
}

std::wstring TextArgument(const std::vector<VARIANT>& args, size_t index,
                          std::wstring_view fallback) {
  VARIANT none;
  VariantInit(&none);
  none.vt = VT_BSTR;
  none.bstrVal = SysAllocStringLen(fallback.data(), static_cast<UINT>(fallback.size()));
  VARIANT text = ArgumentAs(args, index, VT_BSTR, none);
  VariantClear(&none);
  // The converted text is its own copy, so the fallback could be freed above. Taking the length
  // from the BSTR keeps embedded nulls.
  std::wstring result(text.bstrVal, SysStringLen(text.bstrVal));
  VariantClear(&text);
  return result;
}

int32_t IntegerArgument(const std::vector<VARIANT>& args, size_t index, int32_t fallback) {
  VARIANT none;
  VariantInit(&none);
  none.vt = VT_I4;
  none.lVal = fallback;
  return ArgumentAs(args, index, VT_I4, none).lVal;
}

// No reference is added, so a newly created object can be passed directly with its initial count
// of one. Earlier contents are overwritten without being cleared.
void SetObject(VARIANT& result, IDispatch* object) {
  result.vt = VT_DISPATCH;
  result.pdispVal = object;
}

}  // namespace dimwell::wine_test
