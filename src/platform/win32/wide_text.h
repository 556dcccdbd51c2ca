// UTF-8 (the program's texts) to UTF-16 (the Windows API's) and back.
#pragma once

#include <string>
#include <string_view>

namespace dimwell::win32 {

std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view utf16);

}  // namespace dimwell::win32
