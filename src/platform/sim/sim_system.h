// Simulated system information.
//
// SimSystemInfo is plain data a test sets up front. The locale rules and the crypto provider are
// the POSIX backends' own (src/platform/posix), the same code the Linux program runs.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/system_info.h"

namespace dimwell::sim {

class SimSystemInfo final : public platform::SystemInfo {
 public:
  struct TimeOfDay {
    uint32_t hours = 12;
    uint32_t minutes = 0;
    uint32_t seconds = 0;
  };
  using FileVersionParts = std::array<uint16_t, 4>;

  static constexpr std::string_view kDefaultExecutablePath =
      "C:\\Program Files\\Dimwell\\dimwell.exe";
  static constexpr FileVersionParts kDefaultExecutableVersion = {0, 1, 0, 0};

  SimSystemInfo();

  std::string UILanguageName() override { return uiLanguageName; }
  std::optional<FileVersionParts> FileVersion(std::string_view path) override;
  platform::Architecture NativeArchitecture() override { return architecture; }
  std::string ExecutablePath() override { return executablePath; }
  // "HH:MM:SS": `timeOfDay`, advanced by `clockMs` when set, wrapping at midnight.
  std::string LocalTimeLongFormat() override;
  std::string ErrorMessage(uint32_t code) override;
  // Windows-1252, as the ANSI code page of a Western European system.
  std::string AnsiToUtf8(std::string_view bytes) override;
  platform::SystemFamily Family() override { return family; }

  std::string uiLanguageName = "English (United States)";
  // A Windows machine, as the executable's path and the error texts are Windows ones.
  platform::SystemFamily family = platform::SystemFamily::Windows;
  // Version resources by exact path; a path without an entry has none.
  std::map<std::string, FileVersionParts, std::less<>> fileVersions;
  platform::Architecture architecture = platform::Architecture::X64;
  std::string executablePath{kDefaultExecutablePath};
  // The local time of day when `clockMs` reads 0 (or always, without a clock).
  TimeOfDay timeOfDay;
  // Milliseconds elapsed, usually the virtual clock of the event loop.
  std::function<uint64_t()> clockMs;
  // Message texts as the system gives them, with their trailing ".\r\n".
  std::map<uint32_t, std::string> errorMessages;
};

}  // namespace dimwell::sim
