// The documentation page made into Qt rich text: the reader's text stays text, whatever characters
// it holds, and Qt reads back exactly the lines and bold runs the reader made.
#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <ostream>
#include <string>
#include <vector>

#include "i18n/markup_reader.h"
#include "platform/linux/views/doc_html.h"

namespace dimwell::linux_platform::views {
namespace {

struct EscapeCase {
  const char* name;
  const char* markup;
  const char* html;
  const char* shown;  // what Qt shows, lines joined by "\n"
};

void PrintTo(const EscapeCase& c, std::ostream* out) {
  *out << c.name;
}

class DocHtmlTest : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(DocHtmlTest, TheTextOfTheMarkupIsShownAsText) {
  const EscapeCase& c = GetParam();
  const std::string html = DocumentHtml(ParseMarkup(c.markup));
  EXPECT_EQ(html, std::string("<html><body>") + c.html + "</body></html>");
  QTextDocument document;
  document.setHtml(QString::fromStdString(html));
  EXPECT_EQ(document.toPlainText().toStdString(), c.shown);
}

INSTANTIATE_TEST_SUITE_P(
    Markup, DocHtmlTest,
    ::testing::Values(
        EscapeCase{"ReferenceToLessThan", "a &lt; b", "a &lt; b", "a < b"},
        // "<" before a blank starts no tag: it is text, and must not become one here.
        EscapeCase{"LessThanBeforeABlank", "a < b", "a &lt; b", "a < b"},
        EscapeCase{"EscapedTagsStayText", "x &lt;b&gt;bold?&lt;/b&gt;",
                   "x &lt;b&gt;bold?&lt;/b&gt;", "x <b>bold?</b>"},
        EscapeCase{"EscapedScriptStaysText", "&lt;script&gt;alert(1)&lt;/script&gt;",
                   "&lt;script&gt;alert(1)&lt;/script&gt;", "<script>alert(1)</script>"},
        EscapeCase{"Ampersand", "Tom &amp; Jerry", "Tom &amp; Jerry", "Tom & Jerry"},
        // A reference written out as text stays that text, not the character it names.
        EscapeCase{"ReferenceWrittenAsText", "&amp;lt; &amp;#65;", "&amp;lt; &amp;#65;",
                   "&lt; &#65;"},
        EscapeCase{"UnknownReference", "an unknown &bogus; stays", "an unknown &amp;bogus; stays",
                   "an unknown &bogus; stays"},
        EscapeCase{"Quotes", "&quot;quoted&quot; and &apos;single&apos;",
                   "&quot;quoted&quot; and &#39;single&#39;", "\"quoted\" and 'single'"},
        EscapeCase{"LiteralQuotes", "say \"hi\" o'clock", "say &quot;hi&quot; o&#39;clock",
                   "say \"hi\" o'clock"},
        EscapeCase{"LinkKeepsItsText", "<a href=\"https://example.org\">site</a>", "site", "site"},
        EscapeCase{"NonAsciiAndNumericReferences", "caf\xC3\xA9 &#8212; &#x41;",
                   "caf\xC3\xA9 \xE2\x80\x94 A", "caf\xC3\xA9 \xE2\x80\x94 A"},
        EscapeCase{"LineBreaksAndParagraphs", "one<br>two<p>three", "one<br>two<br><br>three",
                   "one\ntwo\n\nthree"},
        EscapeCase{"EscapedTagInBold", "<b>&lt;b&gt;</b> plain", "<b>&lt;b&gt;</b> plain",
                   "<b> plain"}),
    [](const ::testing::TestParamInfo<EscapeCase>& info) { return info.param.name; });

TEST(DocHtmlBoldTest, BoldRunsAreBoldAndTheRestIsNot) {
  QTextDocument document;
  document.setHtml(QString::fromStdString(
      DocumentHtml(ParseMarkup("<p>The <strong>wheel</strong> steps &amp; <b>a click</b> dims"))));
  std::vector<std::pair<std::string, bool>> runs;
  for (auto fragment = document.firstBlock().begin(); !fragment.atEnd(); ++fragment) {
    const QTextFragment piece = fragment.fragment();
    runs.emplace_back(piece.text().toStdString(), piece.charFormat().fontWeight() >= QFont::Bold);
  }
  const std::vector<std::pair<std::string, bool>> expected{
      {"The ", false}, {"wheel", true}, {" steps & ", false}, {"a click", true}, {" dims", false}};
  EXPECT_EQ(runs, expected);
}

}  // namespace
}  // namespace dimwell::linux_platform::views
