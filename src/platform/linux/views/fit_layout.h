// Fits the controls of one container (the window, a group box) to what their texts need in the
// fonts the desktop has.
//
// The form is designed at 96 DPI with the metrics of Windows fonts; a desktop's fonts are often
// wider or taller. Every control keeps its designed place and size where its content fits them and
// grows where it does not. A control that grows pushes the controls it would run into, those to its
// right in the same rows and those below it in the same columns, on by as much, so that each keeps
// its designed gap to it; the container grows to keep its designed margins, and the controls that
// reach its far edge in the design stretch to reach it again.
#pragma once

#include <QRect>
#include <QSize>
#include <vector>

namespace dimwell::linux_platform::views {

struct FitItem {
  // The designed place in the container, at the window's DPI. A width or height of 0 means that the
  // control sizes to its content (a label).
  QRect design;
  // What its content needs.
  QSize needed;
};

struct FitResult {
  // The places of the items, in their order.
  std::vector<QRect> places;
  // The container's size: at least the designed one.
  QSize size;
};

// `spacing`: the least gap after a control that sizes to its content, which has no designed gap.
FitResult Fit(const std::vector<FitItem>& items, QSize designSize, int spacing);

}  // namespace dimwell::linux_platform::views
