// The current user's registry (HKEY_CURRENT_USER). Every key is opened with exactly the access mask
// the caller gives, so the 64-bit view bit reaches the system as the settings code chose it.
#pragma once

#include "platform/registry.h"

namespace dimwell::win32 {

class Win32Registry final : public platform::Registry {
 public:
  // A key that exists but refuses the access still exists: the caller's open then fails and is
  // reported as a key that cannot be opened, not as a missing one.
  bool KeyExists(std::string_view path, uint32_t access) override;
  std::unique_ptr<platform::RegistryKey> OpenKey(std::string_view path, uint32_t access,
                                                 bool create) override;
};

}  // namespace dimwell::win32
