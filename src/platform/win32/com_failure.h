// COM calls of the WMI seam that fail without a scripting description end as WmiFailure, with the
// HRESULT in the message so that the log shows what the system refused.
#pragma once

#include <windows.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "windows/wmi.h"

namespace dimwell::win32 {

inline std::string HresultText(HRESULT result) {
  char text[sizeof("0x12345678")];
  std::snprintf(text, sizeof(text), "0x%08lX", static_cast<unsigned long>(result));
  return text;
}

[[noreturn]] inline void ThrowComFailure(std::string_view call, HRESULT result) {
  throw platform::WmiFailure(std::string(call) + " failed with " + HresultText(result));
}

inline void CheckHresult(HRESULT result, std::string_view call) {
  if (FAILED(result)) ThrowComFailure(call, result);
}

}  // namespace dimwell::win32
