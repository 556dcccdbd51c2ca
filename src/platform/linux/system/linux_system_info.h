// System information on Linux, from the user's locale as the environment sets it when the object
// is made (see locale_names.h), uname and /proc.
//
//  - FileVersion: ELF files carry no version resource. The running program's own executable
//    reports the program's version (kProgramVersion, from the build), any other file none.
//  - ErrorMessage: C library error numbers (errno values) give strerror's text in the user's
//    messages locale; other codes give "". A backend with codes of its own adds a source for them
//    with AddErrorTexts, which is asked first and must answer nullopt for the codes it does not
//    own (the DDC/CI backend: DdcErrorText, ddcutil's codes from 3001 up, clear of errno values).
//  - AnsiToUtf8: the bytes are in the codeset of the user's LC_CTYPE locale; UTF-8 passes as it
//    stands, another codeset is converted (a byte it does not define becomes U+FFFD).
#pragma once

#include <locale.h>

#include <array>
#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/system_info.h"

namespace dimwell::linux_platform {

using VersionParts = std::array<uint16_t, 4>;
extern const VersionParts kProgramVersion;

// uname's machine name as an architecture.
platform::Architecture ArchitectureOf(std::string_view machine);

// `bytes` of codeset `codeset` (an iconv name) in UTF-8.
std::string DecodeToUtf8(std::string_view bytes, const std::string& codeset);

class LinuxSystemInfo final : public platform::SystemInfo {
 public:
  using Clock = std::function<std::time_t()>;
  // The text for a code, or nullopt when the source does not know it.
  using ErrorTexts = std::function<std::optional<std::string>(uint32_t code)>;

  // `clock` gives the current time (the system's when empty).
  explicit LinuxSystemInfo(Clock clock = {});
  ~LinuxSystemInfo() override;
  LinuxSystemInfo(const LinuxSystemInfo&) = delete;
  LinuxSystemInfo& operator=(const LinuxSystemInfo&) = delete;

  void AddErrorTexts(ErrorTexts source) { errorSources_.push_back(std::move(source)); }

  std::string UILanguageName() override;
  std::optional<VersionParts> FileVersion(std::string_view path) override;
  platform::Architecture NativeArchitecture() override;
  std::string ExecutablePath() override;
  std::string LocalTimeLongFormat() override;
  std::string ErrorMessage(uint32_t code) override;
  std::string AnsiToUtf8(std::string_view bytes) override;
  platform::SystemFamily Family() override { return platform::SystemFamily::Linux; }

 private:
  Clock clock_;
  std::string messagesName_;
  // The user's locale per category; C when the environment names one that is not installed.
  locale_t messages_;
  locale_t time_;
  std::string codeset_;
  std::vector<ErrorTexts> errorSources_;
};

}  // namespace dimwell::linux_platform
