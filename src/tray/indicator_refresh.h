// RefreshIndicatorFont: prepares the tray number's font for the selected face and the current
// small-icon size.
#pragma once

#include <string_view>

#include "core/app_state.h"
#include "platform/notification_area.h"
#include "platform/text_rasteriser.h"
#include "tray/text_tray_icon.h"

namespace dimwell {

// Gives `icon` the face `faceName` (an empty name, no entry selected, keeps the current face) and
// computes for the small-icon size at the main window's DPI, in `state`:
//  - heightForThreeDigits: the largest font height, from the icon height down to 1, at which "100"
//  is
//    no wider than the icon;
//  - heightForTwoDigits: the same for twice the width of "0", the test for every value below 100;
// each 0 when no height fits. Widths are measured by `measure` in the icon's face, as the icon's
// own drawing measures them. The icon's font height is left alone: the callers apply the heights.
void RefreshIndicatorFont(TextTrayIcon& icon, std::string_view faceName,
                          platform::NotificationArea& area, platform::TextRasteriser& measure,
                          AppState& state);

}  // namespace dimwell
