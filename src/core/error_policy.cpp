#include "core/error_policy.h"

#include <exception>
#include <utility>

namespace dimwell {
namespace {

// Only the GUI thread runs the program and its callbacks, so one slot serves the process.
ServiceLog*& CurrentLastResortLog() {
  static ServiceLog* current = nullptr;
  return current;
}

}  // namespace

bool RunGuarded(ServiceLog& log, std::string_view where,
                const std::function<void()>& handler) noexcept {
  try {
    handler();
    return true;
  } catch (const std::exception& error) {
    try {
      log.Write("] ERROR!  ", where, " failed: ", error.what());
    } catch (...) {
      // Nothing is left to report it with; the program still goes on.
    }
  } catch (...) {
    try {
      log.Write("] ERROR!  ", where, " failed: an unknown error");
    } catch (...) {
      // As above.
    }
  }
  return false;
}

LastResortLog::LastResortLog(ServiceLog& log)
    : previous_(std::exchange(CurrentLastResortLog(), &log)) {}

LastResortLog::~LastResortLog() {
  CurrentLastResortLog() = previous_;
}

ServiceLog* LastResortLog::Current() {
  return CurrentLastResortLog();
}

}  // namespace dimwell
