// In-memory registry of the current user. Key paths and value names compare without regard to
// ASCII case, as the registry's do. A test can make a key refuse to open and can inspect whether
// the program asked to read or to write.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/sim/sim_fault.h"
#include "windows/registry.h"

namespace dimwell::sim {

class SimRegistry final : public platform::Registry {
 public:
  struct Access {
    std::string path;
    platform::RegistryAccess access;
  };

  bool KeyExists(std::string_view path, platform::RegistryAccess access) override;
  std::unique_ptr<platform::RegistryKey> OpenKey(std::string_view path,
                                                 platform::RegistryAccess access,
                                                 bool create) override;

  // Test controls and inspection.
  void RefuseOpen(std::string_view path) { refused_.insert(Fold(path)); }
  void AllowOpen(std::string_view path) { refused_.erase(Fold(path)); }
  void SetValue(std::string_view path, std::string_view name, platform::RegistryValue value);
  void SetText(std::string_view path, std::string_view name, std::string_view text);
  std::optional<platform::RegistryValue> GetValue(std::string_view path,
                                                  std::string_view name) const;
  bool HasKey(std::string_view path) const { return keys_.contains(Fold(path)); }
  const std::vector<Access>& Accesses() const { return accesses_; }
  void ClearAccesses() { accesses_.clear(); }
  // Armed: the next KeyExists or OpenKey throws, as a registry call the program does not expect
  // to fail might.
  SimFault fault;

 private:
  using Values = std::map<std::string, platform::RegistryValue>;  // folded name -> value
  class Key;
  static std::string Fold(std::string_view text);

  std::map<std::string, Values> keys_;  // folded path -> values
  std::set<std::string> refused_;
  std::vector<Access> accesses_;
};

}  // namespace dimwell::sim
