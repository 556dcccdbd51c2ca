// What the program does with WMI: the service check and the key of a WMI instance.
#pragma once

#include <string>
#include <string_view>

#include "platform/variant.h"
#include "windows/windows_seams.h"
#include "windows/wmi.h"

namespace dimwell {

inline constexpr std::string_view kWmiService = "winmgmt";
inline constexpr std::string_view kWmiNamespace = "root\\WMI";
inline constexpr std::string_view kWmiLocalServer = ".";
inline constexpr std::string_view kQueryMonitorId = "SELECT * FROM WmiMonitorID Where Active=True";
inline constexpr std::string_view kQueryBrightness =
    "SELECT * FROM WmiMonitorBrightness Where Active=True";
inline constexpr std::string_view kQueryBrightnessMethods =
    "SELECT * FROM WmiMonitorBrightnessMethods Where Active=True";

// True only when the named service is running.
bool ServiceGet(platform::Wmi& wmi, std::string_view service);

// The PNP path of a WMI monitor instance name: "...UID4353_0" becomes "...UID4353".
std::string GetPnpFromInstanceName(std::string_view instanceName,
                                   const platform::LocaleRules& locale);

// The device key of a WMI object's InstanceName (PNP path, then SHA-1).
std::string WmiInstanceKey(const WindowsSeams& seams, const Variant& instanceName);

}  // namespace dimwell
