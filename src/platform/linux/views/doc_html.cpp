#include "platform/linux/views/doc_html.h"

namespace dimwell::linux_platform::views {

namespace {

// Quotes too, although text outside a tag needs only "&" and "<": the text must stay text
// wherever a later change of this page puts it.
void AppendEscaped(std::string& html, const std::string& text) {
  for (const char c : text) {
    switch (c) {
      case '&':
        html += "&amp;";
        break;
      case '<':
        html += "&lt;";
        break;
      case '>':
        html += "&gt;";
        break;
      case '"':
        html += "&quot;";
        break;
      case '\'':
        html += "&#39;";
        break;
      default:
        html += c;
        break;
    }
  }
}

}  // namespace

std::string DocumentHtml(const std::vector<MarkupLine>& lines) {
  std::string html = "<html><body>";
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) html += "<br>";
    for (const TextRun& run : lines[i]) {
      if (run.bold) html += "<b>";
      AppendEscaped(html, run.text);
      if (run.bold) html += "</b>";
    }
  }
  html += "</body></html>";
  return html;
}

}  // namespace dimwell::linux_platform::views
