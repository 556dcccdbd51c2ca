// The program's own icon: a sun, the usual sign for screen brightness, drawn for any icon size.
// The tray shows it while there is no number to show.
#pragma once

#include "platform/argb_image.h"
#include "platform/notification_area.h"

namespace dimwell {

// A disc in the centre with eight short rays around it, in a warm yellow, smoothed at its edges
// through the alpha channel; transparent elsewhere. Symmetric in both axes.
ArgbImage ApplicationIcon(platform::IconSize size);

}  // namespace dimwell
