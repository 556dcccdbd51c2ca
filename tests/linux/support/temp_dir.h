// A fresh temporary directory for one test, removed with the object, with small file helpers.
#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace dimwell::linux_platform::testing {

class TempDir {
 public:
  TempDir() {
    // mkdtemp() replaces the six X's in place, so it needs a writable buffer, and `pattern` holds
    // the real name only after the call.
    std::string pattern = (std::filesystem::temp_directory_path() / "dimwell-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    root_ = pattern;
  }
  // The error_code overload keeps remove_all() from throwing out of a destructor; a directory that
  // cannot be removed is left behind.
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  // A copy would name the same directory, and the first of the two destroyed would delete it under
  // the other.
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& Root() const { return root_; }

  static void Write(const std::filesystem::path& file, std::string_view bytes) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
  }
  // A file that cannot be opened reads as an empty string, the same as an empty file.
  static std::string Read(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

 private:
  std::filesystem::path root_;
};

// Sets (or, with nullptr, unsets) an environment variable for the life of the object.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // The old value is copied before Set(), because changing the environment may invalidate the
    // pointer getenv() returned.
    const char* old = std::getenv(name);
    if (old != nullptr) old_ = old;
    // Tells a variable that was unset from one that was set to "", so that each is restored as it
    // was.
    hadOld_ = old != nullptr;
    Set(value);
  }
  ~ScopedEnv() { Set(hadOld_ ? old_.c_str() : nullptr); }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  void Set(const char* value) {
    if (value == nullptr) {
      unsetenv(name_.c_str());
    } else {
      setenv(name_.c_str(), value, 1);
    }
  }
  std::string name_;
  std::string old_;
  bool hadOld_ = false;
};

}  // namespace dimwell::linux_platform::testing
