// Text rasteriser seam: measuring and drawing short texts in a font face and height.
//
// Contract:
//  - Heights follow the Windows font-height convention: a positive height is the cell height
//    (internal leading included), a negative one the character height, 0 the face's default.
//  - Measure gives the width and height in pixels of `text` as the platform's text-extent
//    function does; Render* draw with the same metrics, so a text measured W wide covers W pixels.
//  - RenderAntialiased draws `text` white on black with grey-scale anti-aliasing at (0, 0) of a
//    width x height coverage image (0 = background, 255 = full ink), cut at its edges.
//    RenderPlain does the same without anti-aliasing (coverage 0 or 255).
//  - An unknown face falls back to the platform's default face; nothing throws.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dimwell::platform {

struct FontSpec {
  std::string face;
  int height = 0;
  bool operator==(const FontSpec&) const = default;
};

struct TextExtent {
  int width = 0;
  int height = 0;
};

struct CoverageImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> coverage;  // row-major
  uint8_t At(int x, int y) const { return coverage[static_cast<size_t>(y) * width + x]; }
};

class TextRasteriser {
 public:
  virtual ~TextRasteriser() = default;
  virtual TextExtent Measure(const FontSpec& font, std::string_view text) = 0;
  virtual CoverageImage RenderAntialiased(const FontSpec& font, std::string_view text, int width,
                                          int height) = 0;
  virtual CoverageImage RenderPlain(const FontSpec& font, std::string_view text, int width,
                                    int height) = 0;
};

}  // namespace dimwell::platform
