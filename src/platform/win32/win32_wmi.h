// The WMI seam on Windows: the service control manager for the service state, and the WMI
// scripting objects (WbemScripting.SWbemLocator) driven through IDispatch for everything else.
//
// A session is one COM operation on the calling thread: COM is initialised when it is made and
// released when it goes, also when connecting fails. The enumerators and objects it hands out are
// COM objects and must go before their session does.
#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "windows/wmi.h"

namespace dimwell::win32 {

class Win32Wmi final : public platform::Wmi {
 public:
  std::optional<platform::ServiceState> QueryServiceState(std::string_view service) override;
  std::unique_ptr<platform::WmiSession> Connect(std::string_view server,
                                                std::string_view nameSpace) override;
};

}  // namespace dimwell::win32
