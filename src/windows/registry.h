// Registry seam: the current user's part of the registry.
//
// Contract:
//  - Paths are given from the root with a leading backslash, e.g. "\SOFTWARE\Dimwell".
//  - A key is opened for reading or for writing. The program keeps one set of settings whatever
//    the bitness of its build: a backend whose registry has separate 32- and 64-bit views opens
//    the 64-bit one on 64-bit systems.
//  - OpenKey returns null when the key cannot be opened (missing without `create`, refused access);
//    the key is closed when the returned object is destroyed.
//  - Values keep their registry type; Read reports it so callers can reject unexpected types.
//  - A key opened for reading is only read. A key opened for writing can be written and its
//    values deleted, but not read: ValueExists and Read answer false and nullopt there, as on
//    Windows.
//  - Deleting a value that does not exist succeeds: the value is absent either way.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace dimwell::platform {

enum class RegistryAccess { Read, Write };

struct RegistryValue {
  enum class Type { Text, ExpandText, DWord, QWord, Binary, MultiText, Other };
  Type type = Type::Text;
  std::string text;     // Text and ExpandText
  uint64_t number = 0;  // DWord and QWord
};

class RegistryKey {
 public:
  virtual ~RegistryKey() = default;
  virtual bool ValueExists(std::string_view name) = 0;
  virtual std::optional<RegistryValue> Read(std::string_view name) = 0;
  virtual bool WriteText(std::string_view name, std::string_view text) = 0;
  virtual bool DeleteValue(std::string_view name) = 0;
};

class Registry {
 public:
  virtual ~Registry() = default;
  virtual bool KeyExists(std::string_view path, RegistryAccess access) = 0;
  virtual std::unique_ptr<RegistryKey> OpenKey(std::string_view path, RegistryAccess access,
                                               bool create) = 0;
};

}  // namespace dimwell::platform
