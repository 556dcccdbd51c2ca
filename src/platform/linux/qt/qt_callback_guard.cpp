/*
 * Runs a callback so that no exception leaves it: RunGuarded takes over when a log is current, and
 * the catch clauses here cover the rest.
 */
#include "platform/linux/qt/qt_callback_guard.h"

#include <cstdio>
#include <exception>
#include <string>

#include "core/error_policy.h"

namespace dimwell::linux_qt {
namespace {

// The same line as the service log's, without its time stamp.
void ToStderr(std::string_view where, std::string_view what) noexcept {
  // The precision arguments bound each string, since a string_view need not end with a null
  // character.
  std::fprintf(stderr, "Dimwell: ERROR!  %.*s failed: %.*s\n", static_cast<int>(where.size()),
               where.data(), static_cast<int>(what.size()), what.data());
}

}  // namespace

void GuardCallback(std::string_view where, const std::function<void()>& callback) noexcept {
  if (ServiceLog* log = LastResortLog::Current()) {
    RunGuarded(*log, where, callback);
    return;
  }
  try {
    callback();
  } catch (const std::exception& error) {
    ToStderr(where, error.what());
  } catch (...) {
    ToStderr(where, "an unknown error");
  }
}

}  // namespace dimwell::linux_qt
