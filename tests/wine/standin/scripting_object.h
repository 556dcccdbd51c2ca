// The late-bound side of a WMI scripting object, as a script host sees it: IDispatch with members
// looked up by name (without regard to case), arguments in VARIANTs, failures as exceptions
// (DISP_E_EXCEPTION with a description, as WMI raises them) or as plain HRESULTs.
#pragma once

#include <windows.h>
// After windows.h, which it needs.
#include <oaidl.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace dimwell::wine_test {

// A failure an object reports as a plain HRESULT (a wrong argument count, an unknown member).
class HresultError : public std::runtime_error {
 public:
  explicit HresultError(HRESULT code) : std::runtime_error("HRESULT"), code_(code) {}
  HRESULT Code() const { return code_; }

 private:
  HRESULT code_;
};

// Member names, and the names scripts pass (languages, namespaces), compare without regard to case.
bool SameName(std::wstring_view l, std::wstring_view r);

// The raised error's code, WBEM_E_FAILED, for every scripting error of the stand-in.
inline constexpr HRESULT kWbemFailed = static_cast<HRESULT>(0x80041001);

class ScriptingObject : public IDispatch {
 public:
  ScriptingObject() = default;
  virtual ~ScriptingObject() = default;
  ScriptingObject(const ScriptingObject&) = delete;
  ScriptingObject& operator=(const ScriptingObject&) = delete;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override;
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID,
                                          DISPID* ids) override;
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params,
                                   VARIANT* result, EXCEPINFO* exception,
                                   UINT* badArgument) override;

 protected:
  // The member names; member n has the DISPID n + 1.
  virtual std::vector<std::wstring_view> Members() const = 0;
  // Runs member `id` with its arguments in call order and leaves its value in `result` (which is
  // empty on entry). WmiScriptError and WmiFailure become raised exceptions, HresultError its code.
  virtual void Call(DISPID id, WORD flags, const std::vector<VARIANT>& args, VARIANT& result) = 0;

 private:
  std::atomic<ULONG> references_{1};
};

// An argument as `type` (VariantChangeType's conversions), or `fallback` when it was left out.
VARIANT ArgumentAs(const std::vector<VARIANT>& args, size_t index, VARTYPE type,
                   const VARIANT& fallback);
std::wstring TextArgument(const std::vector<VARIANT>& args, size_t index,
                          std::wstring_view fallback);
int32_t IntegerArgument(const std::vector<VARIANT>& args, size_t index, int32_t fallback);

// An object value for a VARIANT; the VARIANT takes over the reference.
void SetObject(VARIANT& result, IDispatch* object);

}  // namespace dimwell::wine_test
