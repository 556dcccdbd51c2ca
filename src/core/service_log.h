// The service log: the program's only diagnostic channel, kept in memory for the life of the
// process and shown read-only in the settings window.
//
// Every entry is "[" + the local time of day in the user's long time format + a fixed English text
// beginning with "] " + the entry's pieces. An entry ends at its first NUL character.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/system_info.h"

namespace dimwell {

class ServiceLog {
 public:
  explicit ServiceLog(platform::SystemInfo& system) : system_(system) {}

  // Appends `str` as one entry, cut at its first NUL. No time stamp of its own.
  void AppendEntry(std::string_view str);

  // While one lives on a thread, the entries written on that thread are kept in `into` instead
  // of being appended: a worker keeps its device's lines, time stamps and all, for the loop's
  // thread, which alone appends to the log, to append in order when the outcome arrives.
  class Capture {
   public:
    explicit Capture(std::vector<std::string>& into);
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;

   private:
    std::vector<std::string>* outer_;
  };

  // "[" + time + fixed + pieces..., appended as one entry.
  template <typename... Pieces>
  void Write(std::string_view fixed, const Pieces&... pieces) {
    std::string entry = "[";
    entry += system_.LocalTimeLongFormat();
    entry += fixed;
    (Append(entry, pieces), ...);
    AppendEntry(entry);
  }

  // The system's text for an error code without trailing blanks, control characters and full
  // stops; "" for a code without a message.
  std::string SystemErrorText(uint32_t code) const;

  const std::vector<std::string>& Entries() const { return entries_; }
  // Called after every new entry, in the order added (the log view, a debugger channel).
  void AddListener(std::function<void(const std::string&)> listener) {
    listeners_.push_back(std::move(listener));
  }

 private:
  static void Append(std::string& entry, std::string_view piece) { entry += piece; }
  static void Append(std::string& entry, const char* piece) { entry += piece; }
  static void Append(std::string& entry, const std::string& piece) { entry += piece; }
  template <typename Number>
  requires std::is_arithmetic_v<Number>
  static void Append(std::string& entry, Number n) { entry += std::to_string(n); }

  platform::SystemInfo& system_;
  std::vector<std::string> entries_;
  std::vector<std::function<void(const std::string&)>> listeners_;
};

}  // namespace dimwell
