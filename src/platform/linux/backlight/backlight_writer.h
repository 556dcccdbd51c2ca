// Puts a raw value into a backlight: straight into its brightness file when this process may
// write it (root, or a udev rule that hands the file to the user), else through logind.
//
// Contract: a file this process is not allowed to open for writing (permissions, read-only mount)
// goes to logind; any other failure, and logind's, throws BacklightWriteError saying what failed
// and why.
#pragma once

#include <cstdint>

#include "platform/linux/backlight/backlight_panels.h"
#include "platform/linux/backlight/backlight_write_error.h"
#include "platform/linux/backlight/login1_client.h"

namespace dimwell::linux_platform {

enum class WritePath {
  FileFirst,   // the file when it may be written, logind otherwise
  Login1Only,  // always logind, so that its session rules apply even to a privileged process
};

void WriteRawBrightness(const BacklightPanel& panel, uint32_t raw, Login1Client& login1,
                        WritePath path);

}  // namespace dimwell::linux_platform
