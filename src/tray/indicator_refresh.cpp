#include "tray/indicator_refresh.h"

#include <string>

namespace dimwell {

namespace {

// The largest height from `size.height` down to 1 whose width (as `widthAt` gives it) fits
// `size.width`, equality included; 0 when none does.
template <typename WidthAt>
int LargestFittingHeight(platform::IconSize size, WidthAt widthAt) {
  for (int height = size.height; height >= 1; --height) {
    if (size.width >= widthAt(height)) return height;
  }
  return 0;
}

}  // namespace

void RefreshIndicatorFont(TextTrayIcon& icon, std::string_view faceName,
                          platform::NotificationArea& area, platform::TextRasteriser& measure,
                          AppState& state) {
  if (!faceName.empty()) icon.Font().SetName(std::string(faceName));
  const std::string& face = icon.Font().Name();
  const platform::IconSize size = area.SmallIconSizeForWindowDpi();
  state.heightForThreeDigits = LargestFittingHeight(size, [&](int height) {
    return measure.Measure({face, height}, "100").width;
  });
  // Twice one "0" rather than "00": the one test for every number from 0 to 99.
  state.heightForTwoDigits = LargestFittingHeight(size, [&](int height) {
    return 2 * measure.Measure({face, height}, "0").width;
  });
}

}  // namespace dimwell
