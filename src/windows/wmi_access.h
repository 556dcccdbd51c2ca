// What the program does with WMI: the service check and the key of a WMI instance.
#pragma once

#include <string>
#include <string_view>

#include "platform/variant.h"
#include "platform/wmi.h"
#include "windows/windows_seams.h"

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

// The device key of a WMI object's InstanceName (PNP path, then SHA-1).
std::string WmiInstanceKey(const WindowsSeams& seams, const Variant& instanceName);

}  // namespace dimwell
