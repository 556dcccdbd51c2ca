#include "i18n/markup_reader.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <optional>

#include "core/str_utils.h"

namespace dimwell {

namespace {

constexpr std::string_view kCommentStart = "<!--";
constexpr std::string_view kCommentEnd = "-->";
constexpr char32_t kLastCodePoint = 0x10FFFF;
constexpr char32_t kNoBreakSpace = 0xA0;

bool IsHtmlSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// As in HTML, "<" starts a tag only before a name, "/" or "!" and when a ">" closes it; otherwise
// it is text ("a < b").
bool StartsTag(std::string_view html, size_t at) {
  if (html[at] != '<' || at + 1 >= html.size()) return false;
  const char next = html[at + 1];
  const bool opens = std::isalpha(static_cast<unsigned char>(next)) || next == '/' || next == '!';
  return opens && html.find('>', at) != std::string_view::npos;
}

std::string Lower(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

std::string Utf8(char32_t codePoint) {
  return EncodeUtf8(std::u32string_view(&codePoint, 1));
}

// The character of a reference without its "&" and ";"; nullopt for one the viewer does not know,
// which then stands as written.
std::optional<std::string> DecodeReference(std::string_view name) {
  if (name == "amp") return "&";
  if (name == "lt") return "<";
  if (name == "gt") return ">";
  if (name == "quot") return "\"";
  if (name == "apos") return "'";
  if (name == "nbsp") return Utf8(kNoBreakSpace);
  if (name.size() < 2 || name[0] != '#') return std::nullopt;
  const bool hex = name[1] == 'x' || name[1] == 'X';
  const std::string_view digits = name.substr(hex ? 2 : 1);
  uint32_t codePoint = 0;
  const auto [end, error] =
      std::from_chars(digits.data(), digits.data() + digits.size(), codePoint, hex ? 16 : 10);
  const bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() ||
      codePoint == 0 || codePoint > kLastCodePoint || surrogate) {
    return std::nullopt;
  }
  return Utf8(codePoint);
}

class MarkupReader {
 public:
  std::vector<MarkupLine> Read(std::string_view html) {
    size_t at = 0;
    while (at < html.size()) {
      if (html.substr(at).starts_with(kCommentStart)) {
        const size_t end = html.find(kCommentEnd, at + kCommentStart.size());
        at = end == std::string_view::npos ? html.size() : end + kCommentEnd.size();
      } else if (StartsTag(html, at)) {
        const size_t end = html.find('>', at);
        Tag(html.substr(at + 1, end - at - 1));
        at = end + 1;
      } else if (html[at] == '&') {
        at = Reference(html, at);
      } else if (IsHtmlSpace(html[at])) {
        Space();
        ++at;
      } else {
        Text(std::string(1, html[at]));
        ++at;
      }
    }
    // A break at the very end starts no line of its own.
    while (!lines_.empty() && lines_.back().empty())
      lines_.pop_back();
    return std::move(lines_);
  }

 private:
  void Tag(std::string_view tag) {
    const bool closing = tag.starts_with('/');
    if (closing) tag.remove_prefix(1);
    const size_t nameEnd = tag.find_first_of(" \t\r\n\f/");
    const std::string name = Lower(tag.substr(0, nameEnd));
    if (name == "b" || name == "strong") {
      if (!closing) {
        ++boldDepth_;
      } else if (boldDepth_ > 0) {
        --boldDepth_;
      }
    } else if (name == "br") {
      BreakLine();
    } else if (name == "p") {
      // A paragraph is set off from what stands before and after it by an empty line.
      if (!lines_.empty() && !lines_.back().empty()) {
        BreakLine();
        BreakLine();
      }
    }
  }

  size_t Reference(std::string_view html, size_t at) {
    const size_t end = html.find(';', at);
    if (end != std::string_view::npos) {
      if (const auto decoded = DecodeReference(html.substr(at + 1, end - at - 1))) {
        // A reference to a whitespace character is whitespace like the character itself, so it
        // collapses with its neighbours and never breaks a line.
        if (decoded->size() == 1 && IsHtmlSpace(decoded->front())) {
          Space();
        } else {
          Text(*decoded);
        }
        return end + 1;
      }
    }
    Text("&");
    return at + 1;
  }

  // Whitespace collapses into one blank, and none starts a line.
  void Space() {
    if (lines_.empty() || lines_.back().empty()) return;
    if (lines_.back().back().text.ends_with(' ')) return;
    Text(" ");
  }

  void Text(const std::string& text) {
    if (lines_.empty()) lines_.emplace_back();
    MarkupLine& line = lines_.back();
    const bool bold = boldDepth_ > 0;
    if (line.empty() || line.back().bold != bold) line.push_back({"", bold});
    line.back().text += text;
  }

  void BreakLine() {
    if (lines_.empty()) lines_.emplace_back();
    lines_.emplace_back();
  }

  std::vector<MarkupLine> lines_;
  int boldDepth_ = 0;
};

}  // namespace

std::vector<MarkupLine> ParseMarkup(std::string_view html) {
  return MarkupReader().Read(html);
}

}  // namespace dimwell
