/*
 * Checks ParseMarkup, which turns simple HTML into lines made of text runs with a bold flag. The
 * documentation pages are parsed and compared with the text that PageTexts extracts independently
 * from the same HTML, then split by Blocks to check their structure. Short table cases pin down
 * single rules for styles, breaks, character references and whitespace. A line without runs stands
 * for a blank line, and Blocks relies on that to find its separators.
 */
#include "i18n/markup_reader.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "i18n/documentation.h"

namespace dimwell {
namespace {

// Builds lines from a compact notation: "*" before a run makes it bold.
MarkupLine Line(std::initializer_list<std::string_view> runs) {
  MarkupLine line;
  for (std::string_view run : runs) {
    // Only a leading star counts and it is dropped: "*b" gives a bold "b", while "a " stays plain.
    const bool bold = run.starts_with('*');
    line.push_back({std::string(run.substr(bold ? 1 : 0)), bold});
  }
  return line;
}

// Joins the runs and ignores their style, for checks that concern the wording alone.
std::string LineText(const MarkupLine& line) {
  std::string text;
  for (const TextRun& run : line)
    text += run.text;
  return text;
}

// A documentation page read back: blocks are the groups of lines between empty lines.
std::vector<std::vector<MarkupLine>> Blocks(const std::vector<MarkupLine>& lines) {
  // Starts with one block so that the first line has somewhere to go. Empty input therefore yields
  // one empty block, and two blank lines in a row yield an empty block between them.
  std::vector<std::vector<MarkupLine>> blocks(1);
  for (const MarkupLine& line : lines) {
    if (line.empty()) {
      blocks.emplace_back();
    } else {
      blocks.back().push_back(line);
    }
  }
  return blocks;
}

// The page's own text: what stands between its tags, blocks and lines as the markup breaks them.
std::vector<std::string> PageTexts(std::string_view html) {
  constexpr std::string_view kStart = "<!DOCTYPE html><html><body>";
  constexpr std::string_view kEnd = "</body></html>";
  // Cuts by length without comparing, so the page must begin and end with exactly these two
  // strings.
  html.remove_prefix(kStart.size());
  html.remove_suffix(kEnd.size());
  std::vector<std::string> texts(1);
  for (size_t at = 0; at < html.size();) {
    // Each break opens a new text, so "<br><br>" leaves an empty one between, matching the
    // parser's blank line.
    if (html.substr(at).starts_with("<br>")) {
      texts.emplace_back();
      at += 4;
    } else if (html.substr(at).starts_with("<b>") || html.substr(at).starts_with("</b>")) {
      at = html.find('>', at) + 1;
    } else {
      // Bytes are copied as they stand. The comparison with ParseMarkup holds only while the pages
      // need no references resolved and no whitespace collapsed.
      texts.back() += html[at++];
    }
  }
  return texts;
}

struct Page {
  const char* language;
  const std::string& (*html)();
};

// GoogleTest finds this overload by argument-dependent lookup and prints the language in place of
// the struct's raw bytes.
void PrintTo(const Page& page, std::ostream* out) {
  *out << page.language;
}

class DocumentationPageTest : public ::testing::TestWithParam<Page> {};

TEST_P(DocumentationPageTest, ReadsBackAsItsThirtyBlocksWithBoldHeadingsAndQuestions) {
  const std::string& html = GetParam().html();
  const std::vector<MarkupLine> lines = ParseMarkup(html);

  // Every line of the page, empty separators included, holds exactly the text between the tags.
  const std::vector<std::string> texts = PageTexts(html);
  // Must stop the test on a mismatch, because the loop below uses the index of one list to read
  // the other.
  ASSERT_EQ(lines.size(), texts.size());
  for (size_t i = 0; i < lines.size(); ++i)
    EXPECT_EQ(LineText(lines[i]), texts[i]) << "line " << i;

  const auto blocks = Blocks(lines);
  ASSERT_EQ(blocks.size(), 30u);
  // Headings (blocks 1, 6, 9) and the ten questions (10, 13, ..., 29) are bold; the rest is plain.
  for (size_t b = 0; b < blocks.size(); ++b) {
    const size_t number = b + 1;
    const bool heading = number == 1 || number == 6 || number == 9;
    // Question 10 is followed by two plain blocks, 11 and 12. From 13 on, odd numbers are
    // questions and even ones plain, so 29 is bold and 30 is not.
    const bool question = number == 10 || (number >= 13 && number % 2 == 1);
    SCOPED_TRACE("block " + std::to_string(number));
    // The lines blocks hold three lines each, everything else one.
    const size_t expectedLines = (number == 8 || number == 12) ? 3 : 1;
    ASSERT_EQ(blocks[b].size(), expectedLines);
    for (const MarkupLine& line : blocks[b]) {
      ASSERT_EQ(line.size(), 1u) << "one style per line";
      EXPECT_EQ(line[0].bold, heading || question);
    }
  }
}

// The last argument builds the test name suffix, which must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(AllLanguages, DocumentationPageTest,
                         ::testing::Values(Page{"en", &EnglishDocumentation},
                                           Page{"ru", &RussianDocumentation},
                                           Page{"uk", &UkrainianDocumentation}),
                         [](const auto& info) { return std::string(info.param.language); });

TEST(MarkupReaderTest, QuotationMarksOfTheServiceNameStandAsWritten) {
  const auto blocks = Blocks(ParseMarkup(RussianDocumentation()));
  // Index 4 is the fifth block, index 0 its first line.
  EXPECT_NE(LineText(blocks[4][0]).find("\"Инструментарий управления Windows\""),
            std::string::npos);
}

TEST(MarkupReaderTest, ReadsStylesBreaksAndReferences) {
  struct Case {
    std::string html;
    std::vector<MarkupLine> lines;
  };
  // Neighbouring text of the same style merges into one run, as "*xy" shows for two different bold
  // tags. Unknown or invalid references, such as a zero or a surrogate code point, stay as literal
  // text. A paragraph tag gives a blank line like two breaks, and a no-break space is kept.
  const Case cases[] = {
      {"a <b>b</b> c", {Line({"a ", "*b", " c"})}},
      {"<strong>x</strong><B>y</B>", {Line({"*xy"})}},
      {"a<br>b", {Line({"a"}), Line({"b"})}},
      {"a<br><br>b", {Line({"a"}), {}, Line({"b"})}},
      {"a<p>b", {Line({"a"}), {}, Line({"b"})}},
      {"a<br>", {Line({"a"})}},  // a break at the end starts no line
      {"&amp;&lt;&gt;&quot;&apos;", {Line({"&<>\"'"})}},
      {"&#8212;&#x2014;", {Line({"\u2014\u2014"})}},
      {"&nbsp;", {Line({"\u00A0"})}},
      {"&bogus; &#0; &#xD800;", {Line({"&bogus; &#0; &#xD800;"})}},
      {"a < b", {Line({"a < b"})}},
      {"x<!-- <b>hidden</b> -->y", {Line({"xy"})}},
      {"<i>kept</i>", {Line({"kept"})}},
      {"  a \t\r\n b  ", {Line({"a b "})}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.html);
    EXPECT_EQ(ParseMarkup(c.html), c.lines);
  }
}

TEST(MarkupReaderTest, ReferencesToWhitespaceCollapseLikeTheCharacters) {
  struct Case {
    std::string html;
    std::vector<MarkupLine> lines;
  };
  // A reference and the plain spaces around it count as one stretch of whitespace: "a &#32; b"
  // gives "a b". In the last case the stretch lies outside the bold tag, so the single remaining
  // space belongs to the plain run.
  const Case cases[] = {
      {"a&#10;b", {Line({"a b"})}},
      {"a&#13;&#x0A;b", {Line({"a b"})}},
      {"a &#32; b", {Line({"a b"})}},
      {"a&#9;&#x20;&#12;b", {Line({"a b"})}},
      {"&#32;a", {Line({"a"})}},  // none starts a line
      {"<b>a</b>&#32; b", {Line({"*a", " b"})}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.html);
    EXPECT_EQ(ParseMarkup(c.html), c.lines);
  }
}

}  // namespace
}  // namespace dimwell
