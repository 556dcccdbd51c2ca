// The current user's registry (HKEY_CURRENT_USER). On a 64-bit system every key is opened in the
// 64-bit view, so that the 32-bit build reads and writes the same keys as the 64-bit one.
#pragma once

#include "platform/system_info.h"
#include "windows/registry.h"

namespace dimwell::win32 {

class Win32Registry final : public platform::Registry {
 public:
  // `system` tells the machine's native architecture, asked again at every open.
  explicit Win32Registry(platform::SystemInfo& system) : system_(system) {}

  // A key that exists but refuses the access still exists: the caller's open then fails and is
  // reported as a key that cannot be opened, not as a missing one.
  bool KeyExists(std::string_view path, platform::RegistryAccess access) override;
  std::unique_ptr<platform::RegistryKey> OpenKey(std::string_view path,
                                                 platform::RegistryAccess access,
                                                 bool create) override;

 private:
  platform::SystemInfo& system_;
};

}  // namespace dimwell::win32
