#include "tray/application_icon.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace dimwell {

namespace {

constexpr uint32_t kSunColor = 0xFFC020;  // 0xRRGGBB
// Proportions of the picture's smaller side, chosen so that at 16 pixels the disc, the gap and the
// rays are each at least a pixel wide.
constexpr double kDiscRadius = 0.22;
constexpr double kRayStart = 0.34;
constexpr double kRayEnd = 0.47;
constexpr double kRayHalfWidth = 0.07;
// Samples per pixel side; their share inside the shape becomes the pixel's alpha.
constexpr int kSamplesPerSide = 4;

struct Direction {
  double x, y;
};

const double kDiagonal = std::sqrt(0.5);
// Exact opposites, so that the picture is exactly symmetric.
const std::array<Direction, 8> kRays = {{{1, 0},
                                         {0, 1},
                                         {-1, 0},
                                         {0, -1},
                                         {kDiagonal, kDiagonal},
                                         {-kDiagonal, kDiagonal},
                                         {kDiagonal, -kDiagonal},
                                         {-kDiagonal, -kDiagonal}}};

// (x, y) relative to the centre, in units of the picture's smaller side.
bool InsideSun(double x, double y) {
  if (std::hypot(x, y) <= kDiscRadius) return true;
  return std::any_of(kRays.begin(), kRays.end(), [x, y](const Direction& ray) {
    const double along = x * ray.x + y * ray.y;
    const double across = std::abs(x * ray.y - y * ray.x);
    return along >= kRayStart && along <= kRayEnd && across <= kRayHalfWidth;
  });
}

}  // namespace

ArgbImage ApplicationIcon(platform::IconSize size) {
  ArgbImage icon(size.width, size.height);
  const double side = std::min(size.width, size.height);
  if (side <= 0) return icon;
  constexpr int kSamples = kSamplesPerSide * kSamplesPerSide;
  for (int py = 0; py < size.height; ++py) {
    for (int px = 0; px < size.width; ++px) {
      int inside = 0;
      for (int sy = 0; sy < kSamplesPerSide; ++sy) {
        for (int sx = 0; sx < kSamplesPerSide; ++sx) {
          const double x = px + (sx + 0.5) / kSamplesPerSide - size.width / 2.0;
          const double y = py + (sy + 0.5) / kSamplesPerSide - size.height / 2.0;
          if (InsideSun(x / side, y / side)) ++inside;
        }
      }
      const uint32_t alpha = static_cast<uint32_t>(inside * 255 / kSamples);
      if (alpha != 0) icon.At(px, py) = alpha << 24 | kSunColor;
    }
  }
  return icon;
}

}  // namespace dimwell
