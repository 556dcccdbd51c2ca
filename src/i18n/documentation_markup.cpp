/*
 * Wraps and joins pieces of text into an HTML page, inserting them unescaped.
 */
#include "i18n/documentation_markup.h"

namespace dimwell {
namespace {

constexpr std::string_view kLineBreak = "<br>";
constexpr std::string_view kBlockSeparator = "<br><br>";
constexpr std::string_view kPageStart = "<!DOCTYPE html><html><body>";
constexpr std::string_view kPageEnd = "</body></html>";

template <typename Piece>
std::string Join(std::initializer_list<Piece> pieces, std::string_view separator) {
  std::string joined;
  for (auto piece = pieces.begin(); piece != pieces.end(); ++piece) {
    // The separator goes before each piece but the first, so none trails: "a", "b", "c" with
    // "<br>" give "a<br>b<br>c", a single piece stays bare and an empty list gives an empty
    // string.
    if (piece != pieces.begin()) joined += separator;
    joined += *piece;
  }
  return joined;
}

}  // namespace

std::string Bold(std::string_view text) {
  return "<b>" + std::string(text) + "</b>";
}

std::string LineBlock(std::initializer_list<std::string_view> lines) {
  return Join(lines, kLineBreak);
}

std::string ComposePage(std::initializer_list<std::string> blocks) {
  return std::string(kPageStart) + Join(blocks, kBlockSeparator) + std::string(kPageEnd);
}

}  // namespace dimwell
