// Word wrapping of the documentation, measured with GDI in the viewer's fonts.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "i18n/markup_reader.h"

namespace dimwell::win32::views {

// A piece of text at its place: pixels from the top left of the text area.
struct PlacedText {
  int x = 0;
  int y = 0;
  std::wstring text;
  bool bold = false;
};

struct DocLayout {
  std::vector<PlacedText> texts;
  int lineHeight = 0;
  int height = 0;
};

// Breaks each markup line at blanks so that it fits `width` pixels; a word wider than that stands
// on a line of its own and is cut at the edge, as a browser does. Measures on `dc`.
DocLayout LayOutDocument(HDC dc, const std::vector<MarkupLine>& lines, HFONT regular, HFONT bold,
                         int width);

}  // namespace dimwell::win32::views
