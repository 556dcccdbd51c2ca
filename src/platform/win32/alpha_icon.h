// An icon with an 8-bit alpha channel made from a 32-bit ARGB picture, for the notification area.
#pragma once

#include "platform/argb_image.h"
#include "platform/win32/unique_handle.h"

namespace dimwell::win32 {

// The colour part is the picture itself in a 32-bit DIB section; the window manager takes a 32-bit
// icon's alpha as straight (not premultiplied) and blends it itself. The mask, which the system
// still requires and which callers that draw only the mask see, marks the fully transparent
// pixels. Throws std::system_error when a bitmap or the icon cannot be made.
UniqueIcon CreateAlphaIcon(const ArgbImage& picture);

}  // namespace dimwell::win32
