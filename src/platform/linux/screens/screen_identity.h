// A screen's stable identity on Linux, as the device table keys its record.
//
// Users' settings name the active screen by its key, the SHA-1 of an identity string. Earlier
// versions of the Linux program ran the Windows discovery over stand-ins of Windows' monitor
// classes, and the string they hashed was the PNP-like path "DISPLAY\<model code>\<instance>":
// for a backlight panel the instance name its stand-in reported, for a monitor the path its made-
// up device interface name "\\?\DISPLAY#<model code>#<connector>#{...}" turned into. The instance
// is the DRM connector's name (card1-eDP-1), or, for a backlight no connector holds and no built-
// in panel takes, the backlight device's own (acpi_video0), with kMadeUpModelCode as model code.
// The Windows rule that drops a "_<index>" after "UID<number>" from an instance name never
// changed these strings: connector names have no "UID", and the kernel's backlight drivers name
// their devices in lower case.
#pragma once

#include <string>
#include <string_view>

#include "platform/crypto.h"

namespace dimwell::linux_platform {

// The identity string earlier versions hashed: "DISPLAY\<model code>\<instance>".
std::string ScreenIdentity(std::string_view modelCode, std::string_view instance);

// The record key of that identity, as the device table derives every key.
std::string ScreenKey(platform::Crypto& crypto, std::string_view modelCode,
                      std::string_view instance);

}  // namespace dimwell::linux_platform
