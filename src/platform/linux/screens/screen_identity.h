// A screen's stable identity on Linux, as the device table keys its record.
//
// Users' settings name the active screen by its key, the SHA-1 of an identity string. The string
// is the one earlier versions of the Linux program hashed, "DISPLAY\<model code>\<instance>", kept
// so that stored choices still find their screen. The model code is the EDID's (edid.h); the
// instance is the DRM connector's name (card1-eDP-1), or, for a backlight no connector holds and
// no built-in panel takes, the backlight device's own (acpi_video0), with kMadeUpModelCode as
// model code. Those versions also dropped a "_<index>" after "UID<number>" from an instance name,
// which never changed these strings: connector names have no "UID", and the kernel's backlight
// drivers name their devices in lower case.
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
