// The WMI scripting locator for the Wine end-to-end tests: an in-process COM server that the test
// registers for "WbemScripting.SWbemLocator". Its objects answer what a script asks of the
// monitor classes of "root\WMI" (ConnectServer, ExecQuery, the enumeration of the result set, the
// properties of WmiMonitorID, WmiMonitorBrightness and WmiMonitorBrightnessMethods, and
// WmiSetBrightness called on the object) from the simulated machine of the machine file, which
// each connection reads anew. Properties carry the automation types WMI gives their CIM types.
#include <windows.h>
// After windows.h, which they need.
#include <oaidl.h>
#include <objbase.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/sim/sim_wmi.h"
#include "platform/win32/wide_text.h"
#include "wine/standin/machine_store.h"
#include "wine/standin/scripting_object.h"

namespace dimwell::wine_test {

namespace {

// The class the test registers; it names this server and nothing else.
constexpr CLSID kLocatorClass = {
    0xd2dce45d, 0x3c25, 0x49c8, {0xb4, 0x44, 0x1d, 0x1c, 0x68, 0xa0, 0x44, 0xf9}};

// ExecQuery's defaults when a script leaves them out: WQL, return immediately. WQL is also the
// only language WMI knows.
constexpr std::wstring_view kDefaultLanguage = L"WQL";
constexpr int32_t kDefaultQueryFlags = 16;
constexpr std::wstring_view kLocalServer = L".";
constexpr std::wstring_view kSetBrightness = L"WmiSetBrightness";
constexpr size_t kSetBrightnessArguments = 2;

// One connection: the machine as the file held it when connecting, and the simulated WMI on it.
struct Connection {
  explicit Connection(sim::SimMachine loaded) : machine(std::move(loaded)) {}
  sim::SimMachine machine;
  RealClock clock;
  sim::SimWmi wmi{machine, clock};
  std::unique_ptr<platform::WmiSession> session;
};

// A property of the monitor classes and the automation type WMI delivers it in.
struct Property {
  std::wstring_view name;
  VARTYPE type;
};

// CIM's uint16 reaches scripts as VT_I4; arrays keep their element type.
constexpr Property kProperties[] = {
    {L"InstanceName", VT_BSTR},
    {L"Active", VT_BOOL},
    {L"ManufacturerName", VT_ARRAY | VT_UI2},
    {L"UserFriendlyName", VT_ARRAY | VT_UI2},
    {L"ProductCodeID", VT_ARRAY | VT_UI2},
    {L"UserFriendlyNameLength", VT_I4},
    {L"CurrentBrightness", VT_UI1},
    {L"Level", VT_ARRAY | VT_UI1},
};

BSTR NewBstr(std::wstring_view text) {
  BSTR bstr = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  if (bstr == nullptr) throw HresultError(E_OUTOFMEMORY);
  return bstr;
}

void SetScalar(VARIANT& result, VARTYPE type, const Variant& value) {
  result.vt = type;
  switch (type) {
    case VT_BSTR:
      result.bstrVal = NewBstr(win32::Widen(value.ToString()));
      break;
    case VT_BOOL:
      result.boolVal = value.ToBool() ? VARIANT_TRUE : VARIANT_FALSE;
      break;
    case VT_UI1:
      result.bVal = static_cast<BYTE>(value.ToInt());
      break;
    case VT_UI2:
      result.uiVal = static_cast<USHORT>(value.ToInt());
      break;
    default:
      result.vt = VT_I4;
      result.lVal = value.ToInt();
  }
}

void SetValue(VARIANT& result, VARTYPE type, const Variant& value) {
  if (value.IsNull()) {
    result.vt = VT_NULL;
    return;
  }
  if ((type & VT_ARRAY) == 0) {
    SetScalar(result, type, value);
    return;
  }
  const VARTYPE element = type & VT_TYPEMASK;
  const VariantArray* items = value.AsArray();
  if (items == nullptr) throw platform::WmiFailure("an array property without an array");
  SAFEARRAY* array = SafeArrayCreateVector(element, 0, static_cast<ULONG>(items->items.size()));
  if (array == nullptr) throw HresultError(E_OUTOFMEMORY);
  for (LONG i = 0; i < static_cast<LONG>(items->items.size()); ++i) {
    VARIANT item;
    VariantInit(&item);
    SetScalar(item, element, items->items[static_cast<size_t>(i)]);
    const HRESULT put = SafeArrayPutElement(array, &i, &item.bVal);
    if (FAILED(put)) {
      SafeArrayDestroy(array);
      throw HresultError(put);
    }
  }
  result.vt = type;
  result.parray = array;
}

void LogOutcome(const std::string& call, const std::string& outcome) {
  try {
    LogCall(call + " -> " + outcome);
  } catch (const std::exception&) {
    // The call log is the test's to read: a test without one still gets its answers.
  }
}

// A call logged with its outcome, an exception included.
template <typename Operation>
auto Logged(const std::string& call, Operation&& operation) {
  try {
    auto result = operation();
    LogOutcome(call, "ok");
    return result;
  } catch (const std::exception& error) {
    LogOutcome(call, std::string("error ") + error.what());
    throw;
  }
}

class MonitorObject final : public ScriptingObject {
 public:
  MonitorObject(std::shared_ptr<Connection> connection, std::unique_ptr<platform::WmiObject> object)
      : connection_(std::move(connection)), object_(std::move(object)) {}

 protected:
  std::vector<std::wstring_view> Members() const override {
    std::vector<std::wstring_view> members;
    for (const Property& property : kProperties)
      members.push_back(property.name);
    members.push_back(kSetBrightness);
    return members;
  }

  void Call(DISPID id, WORD flags, const std::vector<VARIANT>& args, VARIANT& result) override {
    const size_t member = static_cast<size_t>(id) - 1;
    if (member < std::size(kProperties)) {
      if ((flags & DISPATCH_PROPERTYGET) == 0) throw HresultError(DISP_E_MEMBERNOTFOUND);
      if (!args.empty()) throw HresultError(DISP_E_BADPARAMCOUNT);
      const Property& property = kProperties[member];
      SetValue(result, property.type, object_->Get(win32::Narrow(property.name)));
      return;
    }
    if (member != std::size(kProperties)) throw HresultError(DISP_E_MEMBERNOTFOUND);
    if ((flags & DISPATCH_METHOD) == 0) throw HresultError(DISP_E_MEMBERNOTFOUND);
    if (args.size() != kSetBrightnessArguments) throw HresultError(DISP_E_BADPARAMCOUNT);
    SetBrightness(IntegerArgument(args, 0, 0), IntegerArgument(args, 1, 0), result);
  }

 private:
  void SetBrightness(int32_t timeout, int32_t brightness, VARIANT& result) {
    const std::string instance = object_->Get("InstanceName").ToString();
    const Variant outcome = Logged(
        "WmiSetBrightness instance=" + instance + " timeout=" + std::to_string(timeout) +
            " brightness=" + std::to_string(brightness),
        [&] {
          return object_->Invoke("WmiSetBrightness", {Variant(timeout), Variant(brightness)});
        });
    connection_->wmi.Settle();
    SaveMachine(connection_->machine);
    if (!outcome.IsEmpty()) SetScalar(result, VT_I4, outcome);
  }

  std::shared_ptr<Connection> connection_;
  std::unique_ptr<platform::WmiObject> object_;
};

// The objects of a result set, one at a time as the set delivers them.
class ObjectEnumerator final : public IEnumVARIANT {
 public:
  ObjectEnumerator(std::shared_ptr<Connection> connection, std::unique_ptr<platform::WmiEnum> items)
      : connection_(std::move(connection)), items_(std::move(items)) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IEnumVARIANT) {
      *object = static_cast<IEnumVARIANT*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

  HRESULT STDMETHODCALLTYPE Next(ULONG wanted, VARIANT* items, ULONG* fetched) override {
    if (items == nullptr || (wanted > 1 && fetched == nullptr)) return E_POINTER;
    ULONG count = 0;
    try {
      for (; count < wanted; ++count) {
        std::unique_ptr<platform::WmiObject> next = items_->Next();
        if (!next) break;
        VariantInit(&items[count]);
        SetObject(items[count], new MonitorObject(connection_, std::move(next)));
      }
    } catch (const std::exception& error) {
      for (ULONG n = 0; n < count; ++n)
        VariantClear(&items[n]);
      ReportError(error.what());
      return kWbemFailed;
    }
    if (fetched != nullptr) *fetched = count;
    return count == wanted ? S_OK : S_FALSE;
  }

  HRESULT STDMETHODCALLTYPE Skip(ULONG count) override {
    for (ULONG n = 0; n < count; ++n) {
      if (!items_->Next()) return S_FALSE;
    }
    return S_OK;
  }
  // A forward-only set cannot go back, which is all the program asks for.
  HRESULT STDMETHODCALLTYPE Reset() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Clone(IEnumVARIANT**) override { return E_NOTIMPL; }

 private:
  // A failure of Next is no Invoke: its description goes through the COM error object.
  static void ReportError(std::string_view description) {
    ICreateErrorInfo* creator = nullptr;
    if (FAILED(CreateErrorInfo(&creator))) return;
    const std::wstring text = win32::Widen(description);
    creator->SetDescription(const_cast<LPOLESTR>(text.c_str()));
    IErrorInfo* info = nullptr;
    if (SUCCEEDED(creator->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info)))) {
      SetErrorInfo(0, info);
      info->Release();
    }
    creator->Release();
  }

  std::atomic<ULONG> references_{1};
  std::shared_ptr<Connection> connection_;
  std::unique_ptr<platform::WmiEnum> items_;
};

class ObjectSet final : public ScriptingObject {
 public:
  ObjectSet(std::shared_ptr<Connection> connection, std::unique_ptr<platform::WmiEnum> items)
      : connection_(std::move(connection)), items_(std::move(items)) {}

 protected:
  std::vector<std::wstring_view> Members() const override { return {}; }

  void Call(DISPID id, WORD flags, const std::vector<VARIANT>& args, VARIANT& result) override {
    if (id != DISPID_NEWENUM || (flags & DISPATCH_PROPERTYGET) == 0 || !args.empty()) {
      throw HresultError(DISP_E_MEMBERNOTFOUND);
    }
    // A forward-only set is walked once.
    if (!items_) throw platform::WmiScriptError("Invalid operation ");
    result.vt = VT_UNKNOWN;
    result.punkVal = new ObjectEnumerator(connection_, std::move(items_));
  }

 private:
  std::shared_ptr<Connection> connection_;
  std::unique_ptr<platform::WmiEnum> items_;
};

class Services final : public ScriptingObject {
 public:
  explicit Services(std::shared_ptr<Connection> connection) : connection_(std::move(connection)) {}

 protected:
  std::vector<std::wstring_view> Members() const override { return {L"ExecQuery"}; }

  void Call(DISPID, WORD flags, const std::vector<VARIANT>& args, VARIANT& result) override {
    if ((flags & DISPATCH_METHOD) == 0) throw HresultError(DISP_E_MEMBERNOTFOUND);
    if (args.empty()) throw HresultError(DISP_E_BADPARAMCOUNT);
    const std::string query = win32::Narrow(TextArgument(args, 0, L""));
    const std::wstring language = TextArgument(args, 1, kDefaultLanguage);
    const int32_t queryFlags = IntegerArgument(args, 2, kDefaultQueryFlags);
    auto items = Logged("ExecQuery query=" + query + " language=" + win32::Narrow(language) +
                            " flags=" + std::to_string(queryFlags),
                        [&] {
                          if (!SameName(language, kDefaultLanguage))
                            throw platform::WmiScriptError("Invalid query ");
                          return connection_->session->ExecQuery(query);
                        });
    SetObject(result, new ObjectSet(connection_, std::move(items)));
  }

 private:
  std::shared_ptr<Connection> connection_;
};

class Locator final : public ScriptingObject {
 protected:
  std::vector<std::wstring_view> Members() const override { return {L"ConnectServer"}; }

  void Call(DISPID, WORD flags, const std::vector<VARIANT>& args, VARIANT& result) override {
    if ((flags & DISPATCH_METHOD) == 0) throw HresultError(DISP_E_MEMBERNOTFOUND);
    std::wstring server = TextArgument(args, 0, L"");
    // An empty server is the local machine, as ".".
    if (server.empty()) server = kLocalServer;
    const std::string nameSpace = win32::Narrow(TextArgument(args, 1, L"root\\cimv2"));
    const std::string serverName = win32::Narrow(server);
    auto connection = Logged("ConnectServer server=" + serverName + " namespace=" + nameSpace, [&] {
      auto made = std::make_shared<Connection>(LoadMachine());
      made->session = made->wmi.Connect(serverName, nameSpace);
      return made;
    });
    SetObject(result, new Services(std::move(connection)));
  }
};

class LocatorFactory final : public IClassFactory {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IClassFactory) {
      *object = static_cast<IClassFactory*>(this);
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  // One factory for the life of the DLL, which stays loaded.
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }

  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    if (outer != nullptr) return CLASS_E_NOAGGREGATION;
    auto* locator = new (std::nothrow) Locator();
    if (locator == nullptr) return E_OUTOFMEMORY;
    const HRESULT outcome = locator->QueryInterface(iid, object);
    locator->Release();
    return outcome;
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }
};

LocatorFactory factory;

}  // namespace

}  // namespace dimwell::wine_test

extern "C" {

HRESULT WINAPI DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv) {
  if (ppv == nullptr) return E_POINTER;
  *ppv = nullptr;
  if (rclsid != dimwell::wine_test::kLocatorClass) return CLASS_E_CLASSNOTAVAILABLE;
  return dimwell::wine_test::factory.QueryInterface(riid, ppv);
}

HRESULT WINAPI DllCanUnloadNow() {
  return S_FALSE;
}

}  // extern "C"
