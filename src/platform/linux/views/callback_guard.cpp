#include "platform/linux/views/callback_guard.h"

#include <cstdio>
#include <exception>
#include <string>

#include "core/error_policy.h"

namespace dimwell::linux_platform::views {
namespace {

// The service log's line without its time stamp: the journal stamps its own.
void ToStandardError(std::string_view where, std::string_view what) noexcept {
  // fprintf neither allocates for the pieces nor throws, so the report cannot fail in turn.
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
    ToStandardError(where, error.what());
  } catch (...) {
    ToStandardError(where, "an unknown error");
  }
}

}  // namespace dimwell::linux_platform::views
