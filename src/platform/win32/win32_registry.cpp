/*
 * Reads and writes values below HKEY_CURRENT_USER. Win32Registry turns a path into a sub-key name
 * and an access mask, opens or creates the key, and hands it out as a Win32RegistryKey that owns
 * the handle. Reading a value fetches its raw bytes first and converts them by their stored type
 * afterwards. Failures come back as false, null or an empty optional, without an error code.
 */
#include "platform/win32/win32_registry.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/utils.h"
#include "platform/win32/unique_handle.h"
#include "platform/win32/wide_text.h"

namespace dimwell::win32 {
namespace {

// The seam's paths start at the root with a backslash; the registry's sub-key names must not.
std::wstring SubKey(std::string_view path) {
  // Only one backslash goes: "\Software\X" becomes "Software\X", and a path without one stays as
  // it is.
  if (path.starts_with('\\')) path.remove_prefix(1);
  return Widen(path);
}

platform::RegistryValue::Type TypeOf(DWORD type) {
  using Type = platform::RegistryValue::Type;
  switch (type) {
    case REG_SZ:
      return Type::Text;
    case REG_EXPAND_SZ:
      return Type::ExpandText;
    case REG_DWORD:
      return Type::DWord;
    case REG_QWORD:
      return Type::QWord;
    case REG_BINARY:
      return Type::Binary;
    case REG_MULTI_SZ:
      return Type::MultiText;
    default:
      return Type::Other;
  }
}

// A stored text usually ends with its terminating zero, but the registry does not enforce it.
std::string TextOf(const std::vector<BYTE>& data) {
  // The division drops an odd last byte: 5 bytes give 2 characters, and the copy below takes 4
  // bytes.
  std::wstring text(data.size() / sizeof(wchar_t), L'\0');
  std::memcpy(text.data(), data.data(), text.size() * sizeof(wchar_t));
  if (text.ends_with(L'\0')) text.pop_back();
  return Narrow(text);
}

// Little-endian, as REG_DWORD and REG_QWORD are stored; a short value reads as far as it goes.
uint64_t NumberOf(const std::vector<BYTE>& data) {
  uint64_t number = 0;
  // The minimum keeps the copy inside both buffers. Bytes missing from a short value stay zero, so
  // 01 02 reads as 0x0201, which is 513.
  std::memcpy(&number, data.data(), std::min(data.size(), sizeof(number)));
  return number;
}

REGSAM AccessMask(platform::RegistryAccess access, platform::SystemInfo& system) {
  // KEY_WRITE does not include the right to query, so ValueExists and Read find nothing through a
  // key opened for writing.
  const REGSAM rights = access == platform::RegistryAccess::Read ? KEY_READ : KEY_WRITE;
  return rights | (IsWin64(system) ? KEY_WOW64_64KEY : 0);
}

class Win32RegistryKey final : public platform::RegistryKey {
 public:
  explicit Win32RegistryKey(UniqueRegKey key) : key_(std::move(key)) {}

  bool ValueExists(std::string_view name) override {
    return RegQueryValueExW(key_.Get(), Widen(name).c_str(), nullptr, nullptr, nullptr, nullptr) ==
           ERROR_SUCCESS;
  }

  std::optional<platform::RegistryValue> Read(std::string_view name) override {
    DWORD type = REG_NONE;
    const std::optional<std::vector<BYTE>> data = QueryValue(Widen(name), type);
    if (!data) return std::nullopt;
    platform::RegistryValue value;
    value.type = TypeOf(type);
    using Type = platform::RegistryValue::Type;
    // Types other than text and number are reported by `type` alone; their data is not handed on.
    if (value.type == Type::Text || value.type == Type::ExpandText) value.text = TextOf(*data);
    if (value.type == Type::DWord || value.type == Type::QWord) value.number = NumberOf(*data);
    return value;
  }

  bool WriteText(std::string_view name, std::string_view text) override {
    const std::wstring wide = Widen(text);
    // The size is in bytes: "ab" takes (2 + 1) * 2 = 6.
    const DWORD size = static_cast<DWORD>((wide.size() + 1) * sizeof(wchar_t));  // with its zero
    return RegSetValueExW(key_.Get(), Widen(name).c_str(), 0, REG_SZ,
                          reinterpret_cast<const BYTE*>(wide.c_str()), size) == ERROR_SUCCESS;
  }

  bool DeleteValue(std::string_view name) override {
    const LSTATUS status = RegDeleteValueW(key_.Get(), Widen(name).c_str());
    // A value that was not there counts as deleted, so deleting twice succeeds.
    return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
  }

 private:
  std::optional<std::vector<BYTE>> QueryValue(const std::wstring& name, DWORD& type) {
    DWORD size = 0;
    // Without a buffer the call answers only the type and the size.
    LSTATUS status = RegQueryValueExW(key_.Get(), name.c_str(), nullptr, &type, nullptr, &size);
    std::vector<BYTE> data;
    // Another process may enlarge the value between asking for its size and reading it: read
    // again with the size the system answers then.
    while (status == ERROR_SUCCESS || status == ERROR_MORE_DATA) {
      data.resize(size);
      status = RegQueryValueExW(key_.Get(), name.c_str(), nullptr, &type, data.data(), &size);
      if (status == ERROR_SUCCESS) {
        // The value may have shrunk since its size was asked, so the buffer is cut to the bytes
        // really read.
        data.resize(size);
        return data;
      }
    }
    return std::nullopt;
  }

  UniqueRegKey key_;
};

}  // namespace

bool Win32Registry::KeyExists(std::string_view path, platform::RegistryAccess access) {
  HKEY key = nullptr;
  const LSTATUS status =
      RegOpenKeyExW(HKEY_CURRENT_USER, SubKey(path).c_str(), 0, AccessMask(access, system_), &key);
  const UniqueRegKey opened(status == ERROR_SUCCESS ? key : nullptr);  // closed again at once
  // Access denied still proves that the key exists, so OpenKey can return null for a key reported
  // here as existing.
  return status == ERROR_SUCCESS || status == ERROR_ACCESS_DENIED;
}

// With `create` an existing key is opened and a missing one is made; without it a missing key
// gives null, as any other failure does.
std::unique_ptr<platform::RegistryKey> Win32Registry::OpenKey(std::string_view path,
                                                              platform::RegistryAccess access,
                                                              bool create) {
  const std::wstring subKey = SubKey(path);
  const REGSAM mask = AccessMask(access, system_);
  HKEY key = nullptr;
  const LSTATUS status =
      create ? RegCreateKeyExW(HKEY_CURRENT_USER, subKey.c_str(), 0, nullptr,
                               REG_OPTION_NON_VOLATILE, mask, nullptr, &key, nullptr)
             : RegOpenKeyExW(HKEY_CURRENT_USER, subKey.c_str(), 0, mask, &key);
  if (status != ERROR_SUCCESS) return nullptr;
  // The returned object takes over the handle through its UniqueRegKey.
  return std::make_unique<Win32RegistryKey>(UniqueRegKey(key));
}

}  // namespace dimwell::win32
