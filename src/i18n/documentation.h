// The documentation page of each language: a short user manual shown read-only on the first tab of
// the settings window. Each is one HTML document without line-break characters. The Linux pages
// are the same manual with the passages on the system's services told for Linux.
#pragma once

#include <string>

namespace dimwell {

const std::string& RussianDocumentation();
const std::string& UkrainianDocumentation();
const std::string& EnglishDocumentation();
const std::string& RussianLinuxDocumentation();
const std::string& UkrainianLinuxDocumentation();
const std::string& EnglishLinuxDocumentation();

}  // namespace dimwell
