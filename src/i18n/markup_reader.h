// The HTML that the documentation viewer renders, read into styled text once per document.
//
// Understood: bold (<b>, <strong>), line breaks (<br>), paragraphs (<p>, set off by an empty line),
// the character references &amp; &lt; &gt; &quot; &apos; &nbsp; and numeric ones (&#8212;,
// &#x2014;). Whitespace collapses as in HTML, also where it is written as a reference (&#32;,
// &#10;). Every other tag and comment is dropped and its text kept.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace dimwell {

// Text in one style, UTF-8, without line breaks; whitespace is a single blank.
struct TextRun {
  std::string text;
  bool bold = false;
  bool operator==(const TextRun&) const = default;
};

// One line of the document as the markup breaks it; the viewer wraps it further. An empty line
// shows as an empty line.
using MarkupLine = std::vector<TextRun>;

std::vector<MarkupLine> ParseMarkup(std::string_view html);

}  // namespace dimwell
