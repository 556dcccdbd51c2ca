#include "core/error_policy.h"

#include <exception>

namespace dimwell {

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

}  // namespace dimwell
