/*
 * Joins the system directory and the DLL name into one absolute path, so that LoadLibraryW gets no
 * bare name to search for.
 */
#include "platform/win32/system_library.h"

#include <iterator>
#include <string>

namespace dimwell::win32 {

HMODULE LoadSystemLibrary(const wchar_t* name) {
  wchar_t directory[MAX_PATH + 1] = {};
  const UINT length = GetSystemDirectoryW(directory, static_cast<UINT>(std::size(directory)));
  if (length == 0) return nullptr;
  // A length of 261 or more is the buffer size needed, not a copied path.
  if (length >= std::size(directory)) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return nullptr;
  }
  const std::wstring path = std::wstring(directory, length) + L"\\" + name;
  return LoadLibraryW(path.c_str());
}

}  // namespace dimwell::win32
