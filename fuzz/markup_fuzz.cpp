// The documentation markup reader. Any input: the lines it gives keep the viewer's rules (no line
// break or run of blanks inside a line, no blank at a line's start, no empty run, neighbouring runs
// differ in style). And a document written from the input's own lines and runs, with every way of
// spelling whitespace and the special characters, reads back as those lines.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/str_utils.h"
#include "i18n/markup_reader.h"
#include "support/fuzz_check.h"

namespace dimwell::fuzz {
namespace {

constexpr size_t kMaxLines = 8;
constexpr size_t kMaxRunsPerLine = 4;
constexpr size_t kMaxRunLength = 12;

bool IsHtmlSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

void CheckLines(const std::vector<MarkupLine>& lines) {
  FUZZ_CHECK(lines.empty() || !lines.back().empty());
  for (const MarkupLine& line : lines) {
    std::string text;
    for (size_t i = 0; i < line.size(); ++i) {
      FUZZ_CHECK(!line[i].text.empty());
      if (i > 0) FUZZ_CHECK(line[i].bold != line[i - 1].bold);
      text += line[i].text;
    }
    for (char c : text)
      FUZZ_CHECK(c == ' ' || !IsHtmlSpace(c));
    FUZZ_CHECK(text.find("  ") == std::string::npos);
    FUZZ_CHECK(!text.starts_with(' '));
  }
}

// A text of one run: letters, the characters the markup must escape and single blanks, never two
// blanks in a row and none at the start of a line.
std::string RunText(FuzzedDataProvider& input, bool lineStart) {
  std::string text;
  const size_t length = input.ConsumeIntegralInRange<size_t>(1, kMaxRunLength);
  while (text.size() < length) {
    const char c = input.PickValueInArray<const char>(
        {'a', 'b', '<', '>', '&', '"', '\'', ';', '#', 'x', ' ', 'Z'});
    const bool blankAllowed = !(lineStart && text.empty()) && !text.ends_with(' ');
    if (c != ' ' || blankAllowed) text += c;
    if (input.remaining_bytes() == 0) break;
  }
  return text.empty() ? "a" : text;
}

// One character of a run as a document may spell it.
std::string Spelled(char c, FuzzedDataProvider& input) {
  switch (c) {
    case '&':
      return input.ConsumeBool() ? "&amp;" : "&#38;";
    case '<':
      return input.ConsumeBool() ? "&lt;" : "&#x3C;";
    case '>':
      return input.ConsumeBool() ? "&gt;" : ">";
    case '"':
      return input.ConsumeBool() ? "&quot;" : "\"";
    case '\'':
      return input.ConsumeBool() ? "&apos;" : "'";
    case ' ':
      return input.PickValueInArray<std::string>(
          {" ", "\n", "\r\n", "\t", "&#32;", "&#10;", "&#x9;", " \n ", "&#13; &#32;"});
    default:
      return std::string(1, c);
  }
}

// Lines of runs to write, and the document that spells them.
struct Document {
  std::vector<MarkupLine> lines;
  std::string html;
};

Document WriteDocument(FuzzedDataProvider& input) {
  Document doc;
  const size_t lineCount = input.ConsumeIntegralInRange<size_t>(0, kMaxLines);
  for (size_t l = 0; l < lineCount; ++l) {
    if (l > 0) doc.html += input.ConsumeBool() ? "<br>" : "<BR/>";
    MarkupLine line;
    const size_t runCount = input.ConsumeIntegralInRange<size_t>(0, kMaxRunsPerLine);
    bool bold = input.ConsumeBool();
    for (size_t r = 0; r < runCount; ++r, bold = !bold) {
      const std::string text = RunText(input, line.empty());
      // A blank at the end of one run and the start of the next would collapse into one.
      if (!line.empty() && line.back().text.ends_with(' ') && text.starts_with(' ')) break;
      line.push_back({text, bold});
      if (bold) doc.html += input.ConsumeBool() ? "<b>" : "<strong>";
      for (char c : text)
        doc.html += Spelled(c, input);
      if (bold) doc.html += input.ConsumeBool() ? "</b>" : "</strong>";
    }
    doc.lines.push_back(line);
  }
  // A document ending in empty lines ends at its last text.
  while (!doc.lines.empty() && doc.lines.back().empty())
    doc.lines.pop_back();
  return doc;
}

}  // namespace
}  // namespace dimwell::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace dimwell;
  const std::string_view raw(reinterpret_cast<const char*>(data), size);
  const std::vector<MarkupLine> lines = ParseMarkup(raw);
  fuzz::CheckLines(lines);

  FuzzedDataProvider input(data, size);
  const fuzz::Document doc = fuzz::WriteDocument(input);
  const std::vector<MarkupLine> read = ParseMarkup(doc.html);
  fuzz::CheckLines(read);
  FUZZ_CHECK(read == doc.lines);
  return 0;
}
