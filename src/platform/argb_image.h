// A 32-bit ARGB image, row-major, top row first; 0 is a fully transparent pixel.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace dimwell {

struct ArgbImage {
  ArgbImage() = default;
  ArgbImage(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h, 0) {}

  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
  uint32_t& At(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
  bool Empty() const { return width == 0 || height == 0; }
  bool operator==(const ArgbImage&) const = default;

  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // 0xAARRGGBB
};

}  // namespace dimwell
