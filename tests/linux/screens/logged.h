// The service log's entries as the code wrote them, without the time stamp the log puts before
// their "] ".
#pragma once

#include <string>
#include <vector>

#include "core/service_log.h"

namespace dimwell::linux_platform::testing {

inline std::vector<std::string> Logged(const ServiceLog& log) {
  std::vector<std::string> lines;
  for (const std::string& entry : log.Entries()) {
    const size_t end = entry.find(']');
    lines.push_back(end == std::string::npos ? entry : entry.substr(end));
  }
  return lines;
}

}  // namespace dimwell::linux_platform::testing
