#include "platform/win32/wmi_dispatch.h"

#include <string>

#include "platform/win32/com_failure.h"
#include "platform/win32/wide_text.h"
#include "windows/wmi.h"

namespace dimwell::win32 {

namespace {

// Invoke's interface identifier argument is reserved and must be the null GUID.
const IID kReservedIid{};
// A script engine reads a member whose result it wants as "property or method", since it cannot
// tell which the member is; the scripting objects expect exactly this combination (some of them
// refuse a plain property read).
constexpr WORD kMemberWithResult = DISPATCH_METHOD | DISPATCH_PROPERTYGET;

// The strings of an EXCEPINFO belong to the caller of Invoke.
struct OwnedExcepInfo {
  OwnedExcepInfo() = default;
  ~OwnedExcepInfo() {
    SysFreeString(info.bstrSource);
    SysFreeString(info.bstrDescription);
    SysFreeString(info.bstrHelpFile);
  }
  OwnedExcepInfo(const OwnedExcepInfo&) = delete;
  OwnedExcepInfo& operator=(const OwnedExcepInfo&) = delete;
  EXCEPINFO info{};
};

std::string CallName(std::string_view call, std::string_view member) {
  return std::string(call) + " of " + std::string(member);
}

template <typename Interface>
ComPtr<Interface> QueryObject(const UniqueVariant& value, std::string_view what) {
  const VARIANT& raw = value.Get();
  IUnknown* object = raw.vt == VT_DISPATCH  ? raw.pdispVal
                     : raw.vt == VT_UNKNOWN ? raw.punkVal
                                            : nullptr;
  if (object == nullptr) throw platform::WmiFailure(std::string(what) + " holds no object");
  ComPtr<Interface> result;
  CheckHresult(object->QueryInterface(__uuidof(Interface), reinterpret_cast<void**>(result.Put())),
               CallName("QueryInterface", what));
  return result;
}

[[noreturn]] void ThrowRaised(EXCEPINFO& exception, std::string_view member) {
  // Some objects leave the exception's texts to be filled in only when somebody wants them.
  if (exception.pfnDeferredFillIn != nullptr) {
    CheckHresult(exception.pfnDeferredFillIn(&exception),
                 CallName("the deferred exception fill-in", member));
  }
  // An exception the object raised is a scripting error even when it comes without a text (some
  // WMI implementations leave it out); its code then stands for the text.
  throw platform::WmiScriptError(SysStringLen(exception.bstrDescription) > 0
                                     ? BstrToUtf8(exception.bstrDescription)
                                     : HresultText(exception.scode));
}

DISPID MemberId(IDispatch& object, std::string_view name) {
  std::wstring wide = Widen(name);
  LPOLESTR names[] = {wide.data()};
  DISPID id = DISPID_UNKNOWN;
  CheckHresult(object.GetIDsOfNames(kReservedIid, names, 1, LOCALE_USER_DEFAULT, &id),
               CallName("GetIDsOfNames", name));
  return id;
}

UniqueVariant Invoke(IDispatch& object, DISPID id, WORD flags, DISPPARAMS params,
                     std::string_view member) {
  UniqueVariant result;
  OwnedExcepInfo exception;
  UINT badArgument = 0;
  const HRESULT outcome = object.Invoke(id, kReservedIid, LOCALE_USER_DEFAULT, flags, &params,
                                        result.Put(), &exception.info, &badArgument);
  if (outcome == DISP_E_EXCEPTION) ThrowRaised(exception.info, member);
  CheckHresult(outcome, CallName("IDispatch::Invoke", member));
  return result;
}

}  // namespace

UniqueVariant GetProperty(IDispatch& object, std::string_view property) {
  return Invoke(object, MemberId(object, property), kMemberWithResult, DISPPARAMS{}, property);
}

UniqueVariant CallMethod(IDispatch& object, std::string_view method,
                         const std::vector<Variant>& args) {
  DispatchArguments arguments(args);
  return Invoke(object, MemberId(object, method), kMemberWithResult, arguments.Params(), method);
}

ComPtr<IEnumVARIANT> NewEnum(IDispatch& collection) {
  const UniqueVariant enumerator =
      Invoke(collection, DISPID_NEWENUM, kMemberWithResult, DISPPARAMS{}, "_NewEnum");
  return QueryObject<IEnumVARIANT>(enumerator, "_NewEnum");
}

ComPtr<IDispatch> DispatchOf(const UniqueVariant& value, std::string_view what) {
  return QueryObject<IDispatch>(value, what);
}

void ThrowCallFailure(HRESULT result, std::string_view call) {
  ComPtr<IErrorInfo> error;
  if (GetErrorInfo(0, error.Put()) == S_OK) {
    UniqueBstr description;
    if (SUCCEEDED(error->GetDescription(description.Put())) &&
        SysStringLen(description.Get()) > 0) {
      throw platform::WmiScriptError(BstrToUtf8(description.Get()));
    }
  }
  ThrowComFailure(call, result);
}

}  // namespace dimwell::win32
