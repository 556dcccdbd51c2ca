// The markup the documentation pages share. The viewer is only relied on to render bold text and
// line breaks, so the pages use nothing else: no styles, links, lists, entities or images, and
// quotation marks stand in the text as they are.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace dimwell {

// A heading or a question.
std::string Bold(std::string_view text);
// Several lines shown one under the other, without an empty line between them.
std::string LineBlock(std::initializer_list<std::string_view> lines);
// The whole document; blocks are separated by an empty line. A paragraph is a block of plain text.
std::string ComposePage(std::initializer_list<std::string> blocks);

// The passages that speak of the system's services, for each system the program runs on.
struct SystemPassages {
  const char* displays;   // what laptop displays need
  const char* noDisplay;  // why a laptop display is not seen
  const char* slowStart;  // a further cause of a slow start, or nothing
};

}  // namespace dimwell
