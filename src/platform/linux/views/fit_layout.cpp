#include "platform/linux/views/fit_layout.h"

#include <algorithm>
#include <limits>
#include <numeric>

namespace dimwell::linux_platform::views {
namespace {

// [a, a + aLength) and [b, b + bLength) share a pixel.
bool Overlap(int a, int aLength, int b, int bLength) {
  return a < b + bLength && b < a + aLength;
}

}  // namespace

FitResult Fit(const std::vector<FitItem>& items, QSize designSize, int spacing) {
  const size_t count = items.size();
  // The designed rectangles with the sizes of the controls that size to their content.
  std::vector<QRect> base(count);
  std::vector<QRect> place(count);
  for (size_t i = 0; i < count; ++i) {
    const FitItem& item = items[i];
    base[i] = QRect(item.design.topLeft(),
                    QSize(item.design.width() > 0 ? item.design.width() : item.needed.width(),
                          item.design.height() > 0 ? item.design.height() : item.needed.height()));
    place[i] = QRect(base[i].topLeft(), base[i].size().expandedTo(item.needed));
  }

  // Left to right: a control moves right of every control before it in its rows, by the gap the
  // design had between them.
  std::vector<size_t> order(count);
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return base[a].left() < base[b].left(); });
  for (size_t n = 0; n < count; ++n) {
    const size_t i = order[n];
    for (size_t m = 0; m < n; ++m) {
      const size_t j = order[m];
      // A control sized to its text had no designed width: it keeps the least spacing.
      const int gap = items[j].design.width() > 0
                          ? base[i].left() - (base[j].left() + base[j].width())
                          : spacing;
      if (base[i].left() < base[j].left() + items[j].design.width() ||
          !Overlap(base[i].top(), base[i].height(), base[j].top(), base[j].height()))
        continue;
      place[i].moveLeft(std::max(place[i].left(), place[j].left() + place[j].width() + gap));
    }
  }
  // Top to bottom the same, in the columns the controls take now.
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return base[a].top() < base[b].top(); });
  for (size_t n = 0; n < count; ++n) {
    const size_t i = order[n];
    for (size_t m = 0; m < n; ++m) {
      const size_t j = order[m];
      // Below a label sized to its text: the gap its text leaves in the design, at most the least
      // spacing (a caption sits close over its field).
      const int free = base[i].top() - (base[j].top() + base[j].height());
      const int gap = items[j].design.height() > 0 ? free : std::clamp(free, 0, spacing);
      if (base[i].top() < base[j].top() + items[j].design.height() ||
          !Overlap(place[i].left(), place[i].width(), place[j].left(), place[j].width()))
        continue;
      place[i].moveTop(std::max(place[i].top(), place[j].top() + place[j].height() + gap));
    }
  }

  // The container keeps its narrowest designed margins on the right and at the bottom, among the
  // controls whose size the design gives.
  int rightMargin = std::numeric_limits<int>::max();
  int bottomMargin = std::numeric_limits<int>::max();
  for (const FitItem& item : items) {
    const QRect& rect = item.design;
    if (rect.width() > 0)
      rightMargin = std::min(rightMargin, designSize.width() - (rect.left() + rect.width()));
    if (rect.height() > 0)
      bottomMargin = std::min(bottomMargin, designSize.height() - (rect.top() + rect.height()));
  }
  rightMargin = rightMargin == std::numeric_limits<int>::max() ? 0 : std::max(rightMargin, 0);
  bottomMargin = bottomMargin == std::numeric_limits<int>::max() ? 0 : std::max(bottomMargin, 0);
  QSize size = designSize;
  for (const QRect& rect : place) {
    size = size.expandedTo(
        QSize(rect.left() + rect.width() + rightMargin, rect.top() + rect.height() + bottomMargin));
  }
  // The controls that reach the far edges in the design reach them again.
  for (size_t i = 0; i < count; ++i) {
    if (items[i].design.width() > 0 &&
        designSize.width() - (base[i].left() + base[i].width()) == rightMargin)
      place[i].setWidth(std::max(place[i].width(), size.width() - rightMargin - place[i].left()));
    if (items[i].design.height() > 0 &&
        designSize.height() - (base[i].top() + base[i].height()) == bottomMargin)
      place[i].setHeight(
          std::max(place[i].height(), size.height() - bottomMargin - place[i].top()));
  }
  return {place, size};
}

}  // namespace dimwell::linux_platform::views
