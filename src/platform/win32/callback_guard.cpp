#include "platform/win32/callback_guard.h"

#include <windows.h>

#include <exception>
#include <string>

#include "core/error_policy.h"
#include "platform/win32/wide_text.h"

namespace dimwell::win32 {
namespace {

constexpr std::string_view kUnnamedCallback = "Window message";

// The same line as the service log's, without its time stamp: the debugger stamps its own.
void ToDebugger(std::string_view where, std::string_view what) noexcept {
  try {
    const std::wstring line =
        Widen("Dimwell: ERROR!  " + std::string(where) + " failed: " + std::string(what) + "\n");
    OutputDebugStringW(line.c_str());
  } catch (...) {
    // Not even the text can be made; the program still goes on.
  }
}

}  // namespace

bool GuardCallback(std::string_view where, const std::function<void()>& callback) noexcept {
  if (ServiceLog* log = LastResortLog::Current()) return RunGuarded(*log, where, callback);
  try {
    callback();
    return true;
  } catch (const std::exception& error) {
    ToDebugger(where, error.what());
  } catch (...) {
    ToDebugger(where, "an unknown error");
  }
  return false;
}

bool GuardCallback(const std::function<void()>& callback) noexcept {
  return GuardCallback(kUnnamedCallback, callback);
}

}  // namespace dimwell::win32
