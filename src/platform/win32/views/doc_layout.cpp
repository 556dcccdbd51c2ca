/*
 * Turns markup lines into pieces of text with pixel positions. Each line is split into words,
 * whose pieces are measured in their own weight and placed from left to right, going down a row
 * when the next word does not fit. The result holds what drawing needs, so the text has to be laid
 * out again only for another text, width or font.
 */
#include "platform/win32/views/doc_layout.h"

#include <algorithm>

#include "platform/win32/last_error.h"
#include "platform/win32/views/native_window.h"
#include "platform/win32/wide_text.h"

namespace dimwell::win32::views {

namespace {

struct Piece {
  std::wstring text;
  bool bold = false;
};

// What stays together on a line: the text between two blanks, possibly in several styles.
struct Word {
  std::vector<Piece> pieces;
  bool blankBefore = false;
};

// The state carries over from run to run: a regular "a" followed directly by a bold "b" makes one
// word of two pieces. Several blanks count as one, and blanks at the end of the line are dropped.
std::vector<Word> SplitWords(const MarkupLine& line) {
  std::vector<Word> words;
  bool blankPending = false;
  bool inWord = false;
  for (const TextRun& run : line) {
    for (const wchar_t c : Widen(run.text)) {
      if (c == L' ') {
        blankPending = true;
        inWord = false;
        continue;
      }
      if (!inWord) {
        words.push_back({{}, blankPending});
        blankPending = false;
        inWord = true;
      }
      std::vector<Piece>& pieces = words.back().pieces;
      if (pieces.empty() || pieces.back().bold != run.bold) pieces.push_back({L"", run.bold});
      pieces.back().text += c;
    }
  }
  return words;
}

class Measurer {
 public:
  Measurer(HDC dc, HFONT regular, HFONT bold) : dc_(dc), regular_(regular), bold_(bold) {}

  int Width(const std::wstring& text, bool bold) const {
    const DcSelection font(dc_, bold ? bold_ : regular_);
    SIZE size{};
    if (!GetTextExtentPoint32W(dc_, text.c_str(), static_cast<int>(text.size()), &size)) {
      ThrowLastError("GetTextExtentPoint32W");
    }
    return size.cx;
  }

  // The taller font sets the height of every row, so bold words do not change the spacing.
  int LineHeight() const { return std::max(Height(regular_), Height(bold_)); }

 private:
  int Height(HFONT font) const {
    const DcSelection selected(dc_, font);
    TEXTMETRICW metrics{};
    if (!GetTextMetricsW(dc_, &metrics)) ThrowLastError("GetTextMetricsW");
    return metrics.tmHeight + metrics.tmExternalLeading;
  }

  HDC dc_;
  HFONT regular_;
  HFONT bold_;
};

}  // namespace

DocLayout LayOutDocument(HDC dc, const std::vector<MarkupLine>& lines, HFONT regular, HFONT bold,
                         int width) {
  const Measurer measurer(dc, regular, bold);
  DocLayout layout;
  layout.lineHeight = measurer.LineHeight();
  // Gaps have the regular font's width, also between bold words.
  const int blankWidth = measurer.Width(L" ", false);
  int y = 0;
  for (const MarkupLine& line : lines) {
    int x = 0;
    bool lineEmpty = true;
    for (Word& word : SplitWords(line)) {
      std::vector<int> widths;
      for (const Piece& piece : word.pieces)
        widths.push_back(measurer.Width(piece.text, piece.bold));
      int wordWidth = 0;
      for (const int pieceWidth : widths)
        wordWidth += pieceWidth;
      int gap = word.blankBefore && !lineEmpty ? blankWidth : 0;
      // With a width of 100, x at 70, a gap of 4 and a word of 30, 104 exceeds 100 and the word
      // starts the next row. The first word of a line does not wrap, or one that is too wide would
      // leave an empty row above it.
      if (!lineEmpty && x + gap + wordWidth > width) {
        y += layout.lineHeight;
        x = 0;
        gap = 0;
      }
      x += gap;
      for (size_t i = 0; i < word.pieces.size(); ++i) {
        // Moves the text out of the word, so the widths must have been measured before this loop.
        layout.texts.push_back({x, y, std::move(word.pieces[i].text), word.pieces[i].bold});
        x += widths[i];
      }
      lineEmpty = false;
    }
    // Also counted for a line without words, which thus leaves an empty row.
    y += layout.lineHeight;
  }
  layout.height = y;
  return layout;
}

}  // namespace dimwell::win32::views
