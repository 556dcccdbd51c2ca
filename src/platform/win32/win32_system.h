// Facts about the machine and the user's locale from the system itself. Every call answers with an
// empty text (or nullopt) when the system cannot tell, and never throws.
#pragma once

#include "platform/system_info.h"

namespace dimwell::win32 {

class Win32SystemInfo final : public platform::SystemInfo {
 public:
  std::string UILanguageName() override;
  std::optional<std::array<uint16_t, 4>> FileVersion(std::string_view path) override;
  platform::Architecture NativeArchitecture() override;
  std::string ExecutablePath() override;
  std::string LocalTimeLongFormat() override;
  std::string ErrorMessage(uint32_t code) override;
  std::string AnsiToUtf8(std::string_view bytes) override;
  platform::SystemFamily Family() override { return platform::SystemFamily::Windows; }
};

}  // namespace dimwell::win32
