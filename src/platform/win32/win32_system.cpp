#include "platform/win32/win32_system.h"

#include <windows.h>

#include <algorithm>
#include <cwchar>
#include <memory>
#include <vector>

#include "platform/win32/wide_text.h"

namespace dimwell::win32 {
namespace {

// The language name is read into a buffer of this many characters (and its terminating zero).
constexpr size_t kLanguageNameLimit = 100;
// The default language of FormatMessage: the system picks the best match for the user.
constexpr DWORD kDefaultLanguage = 0;
// Module paths may be long paths; the system's limit for any path is 32767 characters.
constexpr DWORD kLongPathLimit = 32767 + 1;

struct LocalFreeDeleter {
  void operator()(wchar_t* text) const { LocalFree(text); }
};

}  // namespace

std::string Win32SystemInfo::UILanguageName() {
  wchar_t name[kLanguageNameLimit + 1] = {};
  VerLanguageNameW(GetUserDefaultUILanguage(), name, static_cast<DWORD>(std::size(name)));
  // The answer is the length the full name would take; the buffer holds what fitted.
  return Narrow({name, std::wcslen(name)});
}

std::optional<std::array<uint16_t, 4>> Win32SystemInfo::FileVersion(std::string_view path) {
  const std::wstring file = Widen(path);
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(file.c_str(), &ignored);
  if (size == 0) return std::nullopt;
  std::vector<BYTE> data(size);
  if (!GetFileVersionInfoW(file.c_str(), 0, size, data.data())) return std::nullopt;
  void* block = nullptr;
  UINT blockSize = 0;
  if (!VerQueryValueW(data.data(), L"\\", &block, &blockSize) ||
      blockSize < sizeof(VS_FIXEDFILEINFO)) {
    return std::nullopt;
  }
  const auto* info = static_cast<const VS_FIXEDFILEINFO*>(block);
  if (info->dwSignature != VS_FFI_SIGNATURE) return std::nullopt;
  return std::array<uint16_t, 4>{HIWORD(info->dwFileVersionMS), LOWORD(info->dwFileVersionMS),
                                 HIWORD(info->dwFileVersionLS), LOWORD(info->dwFileVersionLS)};
}

platform::Architecture Win32SystemInfo::NativeArchitecture() {
  // The native view: a 32-bit program under WOW64 would otherwise see an x86 machine.
  SYSTEM_INFO info{};
  GetNativeSystemInfo(&info);
  switch (info.wProcessorArchitecture) {
    case PROCESSOR_ARCHITECTURE_AMD64:
      return platform::Architecture::X64;
    case PROCESSOR_ARCHITECTURE_INTEL:
      return platform::Architecture::X86;
    case PROCESSOR_ARCHITECTURE_ARM64:
      return platform::Architecture::Arm64;
    default:
      return platform::Architecture::Other;
  }
}

std::string Win32SystemInfo::ExecutablePath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    // A path that fills the buffer was cut short: the system truncates instead of failing.
    if (length < path.size()) return Narrow({path.data(), length});
    if (path.size() >= kLongPathLimit) return {};
    path.resize(std::min<size_t>(path.size() * 2, kLongPathLimit));
  }
}

std::string Win32SystemInfo::LocalTimeLongFormat() {
  // No format and no flags: the user's long time format; no time: the current local time.
  for (;;) {
    const int length = GetTimeFormatEx(LOCALE_NAME_USER_DEFAULT, 0, nullptr, nullptr, nullptr, 0);
    if (length == 0) return {};
    std::wstring text(static_cast<size_t>(length), L'\0');
    const int written =
        GetTimeFormatEx(LOCALE_NAME_USER_DEFAULT, 0, nullptr, nullptr, text.data(), length);
    if (written > 0) {
      text.resize(static_cast<size_t>(written) - 1);  // without the terminating zero
      return Narrow(text);
    }
    // The clock moved on between the two calls to a longer text (9:59:59 to 10:00:00): ask again.
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) return {};
  }
}

std::string Win32SystemInfo::ErrorMessage(uint32_t code) {
  wchar_t* allocated = nullptr;
  // With FORMAT_MESSAGE_ALLOCATE_BUFFER the buffer argument receives the allocated text, hence the
  // cast of the pointer's address.
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, kDefaultLanguage, reinterpret_cast<wchar_t*>(&allocated), 0, nullptr);
  const std::unique_ptr<wchar_t, LocalFreeDeleter> text(allocated);
  if (length == 0) return {};
  return Narrow({text.get(), length});
}

std::string Win32SystemInfo::AnsiToUtf8(std::string_view bytes) {
  if (bytes.empty()) return {};
  const int size = static_cast<int>(bytes.size());
  const int length = MultiByteToWideChar(CP_ACP, 0, bytes.data(), size, nullptr, 0);
  if (length == 0) return {};
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_ACP, 0, bytes.data(), size, wide.data(), length);
  return Narrow(wide);
}

}  // namespace dimwell::win32
