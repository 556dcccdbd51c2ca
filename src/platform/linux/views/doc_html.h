// The documentation page as Qt rich text, made from the document the markup reader read (see
// i18n/markup_reader.h), so that Qt shows what the Windows viewer shows: the reader decides what
// the markup means, and everything it hands over is text. Every character of it is escaped, so
// that no text ever becomes markup of Qt's.
#pragma once

#include <string>
#include <vector>

#include "i18n/markup_reader.h"

namespace dimwell::linux_platform::views {

// One line of HTML per line of the document, bold runs in <b>; UTF-8.
std::string DocumentHtml(const std::vector<MarkupLine>& lines);

}  // namespace dimwell::linux_platform::views
