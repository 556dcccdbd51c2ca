/*
 * Keeps registry keys in memory as maps from path to value name to value, with paths and names
 * folded to lower case at every entry point. Program calls go through KeyExists and OpenKey, which
 * check the armed fault and record the access; SetValue, SetText and GetValue reach the same maps
 * without either.
 */
#include "platform/sim/sim_registry.h"

#include <cctype>

namespace dimwell::sim {

// Refers to the registry's own values, so a write shows at once through other keys and GetValue.
// It must not outlive the registry.
class SimRegistry::Key final : public platform::RegistryKey {
 public:
  Key(Values& values, bool readable, bool writable)
      : values_(values), readable_(readable), writable_(writable) {}

  bool ValueExists(std::string_view name) override {
    return readable_ && values_.contains(Fold(name));
  }

  std::optional<platform::RegistryValue> Read(std::string_view name) override {
    if (!readable_) return std::nullopt;
    auto it = values_.find(Fold(name));
    if (it == values_.end()) return std::nullopt;
    return it->second;
  }

  bool WriteText(std::string_view name, std::string_view text) override {
    if (!writable_) return false;
    values_[Fold(name)] = {platform::RegistryValue::Type::Text, std::string(text), 0};
    return true;
  }

  bool DeleteValue(std::string_view name) override {
    if (!writable_) return false;
    // Deleting a value that does not exist succeeds as well.
    values_.erase(Fold(name));
    return true;
  }

 private:
  Values& values_;
  bool readable_;
  bool writable_;
};

std::string SimRegistry::Fold(std::string_view text) {
  std::string folded(text);
  // The cast matters: std::tolower is undefined for negative values other than EOF, which a plain
  // char above 127 may become.
  for (char& c : folded)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return folded;
}

bool SimRegistry::KeyExists(std::string_view path, platform::RegistryAccess access) {
  fault.Check();
  accesses_.push_back({std::string(path), access});
  return keys_.contains(Fold(path));
}

std::unique_ptr<platform::RegistryKey> SimRegistry::OpenKey(std::string_view path,
                                                            platform::RegistryAccess access,
                                                            bool create) {
  fault.Check();
  accesses_.push_back({std::string(path), access});
  const std::string folded = Fold(path);
  // Tested before creation, so a refused path is not created even with `create` set.
  if (refused_.contains(folded)) return nullptr;
  auto it = keys_.find(folded);
  if (it == keys_.end()) {
    if (!create) return nullptr;
    it = keys_.emplace(folded, Values{}).first;
  }
  // Access other than Read gives a key that only writes: its reads find nothing.
  const bool readable = access == platform::RegistryAccess::Read;
  return std::make_unique<Key>(it->second, readable, !readable);
}

void SimRegistry::SetValue(std::string_view path, std::string_view name,
                           platform::RegistryValue value) {
  keys_[Fold(path)][Fold(name)] = std::move(value);
}

void SimRegistry::SetText(std::string_view path, std::string_view name, std::string_view text) {
  SetValue(path, name, {platform::RegistryValue::Type::Text, std::string(text), 0});
}

std::optional<platform::RegistryValue> SimRegistry::GetValue(std::string_view path,
                                                             std::string_view name) const {
  // Uses find because operator[] would create the key, which KeyExists would then report.
  auto key = keys_.find(Fold(path));
  if (key == keys_.end()) return std::nullopt;
  auto value = key->second.find(Fold(name));
  if (value == key->second.end()) return std::nullopt;
  return value->second;
}

}  // namespace dimwell::sim
