#include "platform/win32/win32_wmi.h"

#include <windows.h>
// After windows.h, which it needs.
#include <objbase.h>

#include <memory>
#include <utility>
#include <vector>

#include "platform/win32/com_failure.h"
#include "platform/win32/com_variant.h"
#include "platform/win32/unique_handle.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/wmi_dispatch.h"

namespace dimwell::win32 {

namespace {

constexpr wchar_t kLocatorProgId[] = L"WbemScripting.SWbemLocator";
// The locator lives in a DLL, but a script host also accepts an out-of-process server.
constexpr DWORD kLocatorContext = CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER;
// ConnectServer's user and password: empty means the caller's own identity.
constexpr std::string_view kCurrentUser = "";
// ExecQuery's language and flags: the program's queries are WQL, and each result is walked once,
// so a forward-only set spares the service keeping objects for going back.
constexpr std::string_view kQueryLanguage = "WQL";
constexpr int32_t kForwardOnly = 0x20;  // wbemFlagForwardOnly

// COM on the calling thread for the lifetime of one WMI operation. The result of CoInitialize is
// not looked at: S_FALSE (already initialised) also needs the balancing CoUninitialize, and a
// thread that cannot have COM fails at the first object it creates.
class ComApartment {
 public:
  ComApartment() { static_cast<void>(CoInitialize(nullptr)); }
  ~ComApartment() { CoUninitialize(); }
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;
};

class Win32WmiObject final : public platform::WmiObject {
 public:
  explicit Win32WmiObject(ComPtr<IDispatch> object) : object_(std::move(object)) {}

  Variant Get(std::string_view property) override {
    return FromComVariant(GetProperty(*object_.Get(), property).Get());
  }

  Variant Invoke(std::string_view method, const std::vector<Variant>& args) override {
    return FromComVariant(CallMethod(*object_.Get(), method, args).Get());
  }

 private:
  ComPtr<IDispatch> object_;
};

class Win32WmiEnum final : public platform::WmiEnum {
 public:
  explicit Win32WmiEnum(ComPtr<IDispatch> objectSet)
      : objectSet_(std::move(objectSet)), items_(NewEnum(*objectSet_.Get())) {}

  std::unique_ptr<platform::WmiObject> Next() override {
    UniqueVariant item;
    ULONG fetched = 0;
    const HRESULT outcome = items_->Next(1, item.Put(), &fetched);
    if (FAILED(outcome)) ThrowCallFailure(outcome, "IEnumVARIANT::Next");
    // S_FALSE: fewer items than asked for, that is none left.
    if (outcome != S_OK || fetched == 0) return nullptr;
    return std::make_unique<Win32WmiObject>(DispatchOf(item, "the enumerated object"));
  }

 private:
  // Kept with its enumerator, which walks the set's objects.
  ComPtr<IDispatch> objectSet_;
  ComPtr<IEnumVARIANT> items_;
};

ComPtr<IDispatch> CreateLocator() {
  CLSID locatorClass{};
  CheckHresult(CLSIDFromProgID(kLocatorProgId, &locatorClass), "CLSIDFromProgID");
  ComPtr<IDispatch> locator;
  CheckHresult(CoCreateInstance(locatorClass, nullptr, kLocatorContext, __uuidof(IDispatch),
                                reinterpret_cast<void**>(locator.Put())),
               "CoCreateInstance of the WMI locator");
  return locator;
}

class Win32WmiSession final : public platform::WmiSession {
 public:
  Win32WmiSession(std::string_view server, std::string_view nameSpace)
      : services_(ConnectServices(server, nameSpace)) {}

  std::unique_ptr<platform::WmiEnum> ExecQuery(std::string_view query) override {
    const UniqueVariant objectSet =
        CallMethod(*services_.Get(), "ExecQuery",
                   {Variant(query), Variant(kQueryLanguage), Variant(kForwardOnly)});
    return std::make_unique<Win32WmiEnum>(DispatchOf(objectSet, "the result of ExecQuery"));
  }

 private:
  static ComPtr<IDispatch> ConnectServices(std::string_view server, std::string_view nameSpace) {
    const ComPtr<IDispatch> locator = CreateLocator();
    const UniqueVariant services = CallMethod(
        *locator.Get(), "ConnectServer",
        {Variant(server), Variant(nameSpace), Variant(kCurrentUser), Variant(kCurrentUser)});
    return DispatchOf(services, "the result of ConnectServer");
  }

  // The first member: made before the connection, so that COM is there while a failed connection
  // releases its objects, and gone last.
  ComApartment apartment_;
  ComPtr<IDispatch> services_;
};

}  // namespace

std::optional<platform::ServiceState> Win32Wmi::QueryServiceState(std::string_view service) {
  const UniqueServiceHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
  if (!manager) return std::nullopt;
  // Declared after the manager, so that it is closed first.
  const UniqueServiceHandle handle(
      OpenServiceW(manager.Get(), Widen(service).c_str(), SERVICE_QUERY_STATUS));
  if (!handle) return std::nullopt;
  SERVICE_STATUS status{};
  if (!QueryServiceStatus(handle.Get(), &status)) return std::nullopt;
  return status.dwCurrentState == SERVICE_RUNNING ? platform::ServiceState::Running
                                                  : platform::ServiceState::NotRunning;
}

std::unique_ptr<platform::WmiSession> Win32Wmi::Connect(std::string_view server,
                                                        std::string_view nameSpace) {
  return std::make_unique<Win32WmiSession>(server, nameSpace);
}

}  // namespace dimwell::win32
