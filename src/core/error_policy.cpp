#include "core/error_policy.h"

#include <algorithm>
#include <exception>
#include <vector>

namespace dimwell {
namespace {

// Only the GUI thread runs the program and its callbacks, so one list serves the process. The
// newest registration is the current one; registrations may end in any order.
std::vector<const LastResortLog*>& Registrations() {
  static std::vector<const LastResortLog*> registrations;
  return registrations;
}

// Writes the line of an error that escaped `where`; called from inside a catch block.
void LogEscapedError(ServiceLog& log, std::string_view where) noexcept {
  try {
    throw;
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
}

}  // namespace

bool RunGuarded(ServiceLog& log, std::string_view where,
                const std::function<void()>& handler) noexcept {
  try {
    handler();
    return true;
  } catch (...) {
    LogEscapedError(log, where);
  }
  return false;
}

Task<bool> RunGuardedAsync(ServiceLog& log, std::string where, Task<void> step) {
  try {
    co_await step;
  } catch (...) {
    LogEscapedError(log, where);
    co_return false;
  }
  co_return true;
}

Task<void> GuardedEntry(ServiceLog& log, std::string where, Task<void> step) {
  co_await RunGuardedAsync(log, std::move(where), std::move(step));
}

LastResortLog::LastResortLog(ServiceLog& log) : log_(log) {
  Registrations().push_back(this);
}

LastResortLog::~LastResortLog() {
  auto& registrations = Registrations();
  registrations.erase(std::find(registrations.begin(), registrations.end(), this));
}

ServiceLog* LastResortLog::Current() {
  const auto& registrations = Registrations();
  return registrations.empty() ? nullptr : &registrations.back()->log_;
}

}  // namespace dimwell
