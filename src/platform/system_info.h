// System information seam: facts about the machine and the user's locale.
//
// Contract: every call is cheap, synchronous and never throws.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace dimwell::platform {

enum class Architecture { X86, X64, Arm64, Other };

// The operating system the program runs on: the interface texts that name its services and
// settings follow it.
enum class SystemFamily { Windows, Linux };

class SystemInfo {
 public:
  virtual ~SystemInfo() = default;

  // Display name of the user's default interface language, in the system's language,
  // e.g. "English (United States)".
  virtual std::string UILanguageName() = 0;
  // The four parts of the file version resource, most significant first; nullopt without one.
  virtual std::optional<std::array<uint16_t, 4>> FileVersion(std::string_view path) = 0;
  virtual Architecture NativeArchitecture() = 0;
  // Full path of the running executable.
  virtual std::string ExecutablePath() = 0;
  // The current local time of day in the user's long time format, e.g. "14:05:09".
  virtual std::string LocalTimeLongFormat() = 0;
  // The system's message text for an error code, untrimmed; "" for a code without a message.
  virtual std::string ErrorMessage(uint32_t code) = 0;
  // Bytes in the system's ANSI code page, decoded to UTF-8.
  virtual std::string AnsiToUtf8(std::string_view bytes) = 0;
  virtual SystemFamily Family() = 0;
};

// The user's locale rules for case mapping and collation.
class LocaleRules {
 public:
  virtual ~LocaleRules() = default;
  // One character to upper case; characters without an upper case map to themselves.
  virtual char32_t ToUpper(char32_t c) const = 0;
  // Linguistic, case-sensitive comparison of two UTF-8 texts: <0, 0 or >0.
  virtual int Compare(std::string_view l, std::string_view r) const = 0;
};

}  // namespace dimwell::platform
