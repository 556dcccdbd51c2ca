// The WMI seam on Linux: the laptop panels of the kernel's backlight class, shown as the three
// monitor classes of "root\WMI" that the program queries on Windows.
//
//  - The "winmgmt" service counts as running while the backlight class can be listed (a kernel
//    without backlight support has no such class); any other service is unknown.
//  - Connect takes the local machine (".") and "root\WMI" only.
//  - ExecQuery answers "SELECT * FROM <class>", optionally "Where Active=True", for
//    WmiMonitorID, WmiMonitorBrightness and WmiMonitorBrightnessMethods, each listing every panel
//    of ListBacklightPanels as active. Another class is refused as WMI refuses it ("Invalid
//    class"), another query form as an invalid query; both are WmiScriptError.
//  - Properties and their variant types are those WMI's scripting objects deliver on Windows:
//    InstanceName text, Active boolean, CurrentBrightness integer percent (read from sysfs at
//    every Get), Level an array of bytes (the panel's reachable percents, see percent_scale.h),
//    ManufacturerName / ProductCodeID / UserFriendlyName zero-padded arrays of integer character
//    codes, UserFriendlyNameLength integer (0: the panel's name is its maker and product code).
//  - WmiSetBrightness(Timeout, Brightness) on a WmiMonitorBrightnessMethods object writes the
//    percent at once (the timeout is for drivers that fade; the kernel does not) and returns an
//    empty result. A brightness outside 0..100 is refused as WMI refuses an invalid parameter.
//    Write failures are WmiScriptError (see backlight_writer.h).
//  - A property or method the class does not have throws WmiFailure: only a programming fault
//    asks for one.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/linux/backlight/backlight_writer.h"
#include "platform/linux/backlight/login1_client.h"
#include "platform/linux/identity/drm_connectors.h"
#include "platform/wmi.h"

namespace dimwell::linux_platform {

struct LinuxWmiOptions {
  std::filesystem::path sysRoot = std::filesystem::path(kSysRoot);
  std::optional<std::string> busAddress = std::nullopt;  // the system bus when unset
  WritePath writePath = WritePath::FileFirst;
};

class LinuxWmi : public platform::Wmi {
 public:
  explicit LinuxWmi(LinuxWmiOptions options = {});

  std::optional<platform::ServiceState> QueryServiceState(std::string_view service) override;
  std::unique_ptr<platform::WmiSession> Connect(std::string_view server,
                                                std::string_view nameSpace) override;

  // Sets `panel` to `percent` (0..100) the way WmiSetBrightness does.
  void SetPercent(const BacklightPanel& panel, int32_t percent);
  const std::filesystem::path& SysRoot() const { return options_.sysRoot; }

 private:
  LinuxWmiOptions options_;
  Login1Client login1_;
};

}  // namespace dimwell::linux_platform
