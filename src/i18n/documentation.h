// The documentation page of each language: a short user manual shown read-only on the first tab of
// the settings window. Each is one HTML document without line-break characters.
#pragma once

#include <string>

namespace dimwell {

const std::string& RussianDocumentation();
const std::string& UkrainianDocumentation();
const std::string& EnglishDocumentation();

}  // namespace dimwell
