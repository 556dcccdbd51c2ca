/*
 * Answers the program's questions about the machine from public fields, read at the moment of each
 * call, so a test can change an answer between two calls. The constructor fills the version and
 * message tables, and the lookups find their entries by exact key. The clock text is worked out
 * from a starting time of day plus elapsed milliseconds, and ANSI text is converted byte by byte
 * through iconv, with Latin-1 as the fallback.
 */
#include "platform/sim/sim_system.h"

#include <iconv.h>

#include <memory>
#include <stdexcept>

#include "core/str_utils.h"

namespace dimwell::sim {
namespace {

constexpr uint64_t kSecondsPerDay = 24 * 60 * 60;
constexpr uint64_t kMillisecondsPerSecond = 1000;

// Texts of the system message table (English), untrimmed as FormatMessage returns them.
const std::map<uint32_t, std::string>& DefaultErrorMessages() {
  static const std::map<uint32_t, std::string> messages = {
      {0, "The operation completed successfully.\r\n"},
      {2, "The system cannot find the file specified.\r\n"},
      {5, "Access is denied.\r\n"},
      {6, "The handle is invalid.\r\n"},
      {31, "A device attached to the system is not functioning.\r\n"},
      {87, "The parameter is incorrect.\r\n"},
      {1404, "Invalid hook handle.\r\n"},
      {1460, "This operation returned because the timeout period expired.\r\n"},
      {0xC0262580,
       "The monitor connected to the specified video output does not have an I2C bus.\r\n"},
      {0xC0262581, "No device on the I2C bus has the specified address.\r\n"},
      {0xC0262582, "An error occurred while transmitting data to the device on the I2C bus.\r\n"},
      {0xC0262583, "An error occurred while receiving data from the device on the I2C bus.\r\n"},
      {0xC0262584, "The monitor does not support the specified VCP code.\r\n"},
      {0xC0262585, "The data received from the monitor is invalid.\r\n"},
      {0xC026258C, "This function failed because an invalid monitor handle was passed to it.\r\n"},
  };
  return messages;
}

// Needs n below 100, as a larger one would make the first character something other than a digit.
// 7 gives "07".
std::string TwoDigits(uint64_t n) {
  return {static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10)};
}

struct IconvCloser {
  void operator()(void* cd) const { iconv_close(static_cast<iconv_t>(cd)); }
};
using IconvHandle = std::unique_ptr<void, IconvCloser>;

// Windows maps the five bytes that Windows-1252 leaves undefined to the C1 controls of the same
// value, which is exactly what Latin-1 does for every byte.
std::string Latin1ToUtf8(unsigned char byte) {
  // The byte's value is taken as the code point itself: 0x81 becomes U+0081, which UTF-8 writes as
  // the two bytes C2 81.
  return EncodeUtf8(std::u32string(1, byte));
}

}  // namespace

// The message table is copied, so a test that edits the texts of one object leaves other objects
// with the defaults.
SimSystemInfo::SimSystemInfo() : errorMessages(DefaultErrorMessages()) {
  fileVersions.emplace(kDefaultExecutablePath, kDefaultExecutableVersion);
}

std::optional<SimSystemInfo::FileVersionParts> SimSystemInfo::FileVersion(std::string_view path) {
  // The comparison is exact: a path that differs in case or in its slashes has no version.
  const auto found = fileVersions.find(path);
  if (found == fileVersions.end()) return std::nullopt;
  return found->second;
}

std::string SimSystemInfo::LocalTimeLongFormat() {
  uint64_t seconds = uint64_t{timeOfDay.hours} * 3600 + uint64_t{timeOfDay.minutes} * 60 +
                     uint64_t{timeOfDay.seconds};
  // Part seconds are dropped: 1999 ms advance the time by 1 second.
  if (clockMs) seconds += clockMs() / kMillisecondsPerSecond;
  // Wraps after the sum, so the clock may run for days. 23:59:50 is 86390 seconds; 15 more make
  // 86405, which wraps to 5 and reads "00:00:05".
  seconds %= kSecondsPerDay;
  return TwoDigits(seconds / 3600) + ":" + TwoDigits(seconds / 60 % 60) + ":" +
         TwoDigits(seconds % 60);
}

std::string SimSystemInfo::ErrorMessage(uint32_t code) {
  const auto found = errorMessages.find(code);
  return found == errorMessages.end() ? "" : found->second;
}

std::string SimSystemInfo::AnsiToUtf8(std::string_view bytes) {
  const iconv_t opened = iconv_open("UTF-8", "CP1252");
  // iconv_open reports failure as -1, not as null. Turning that into null keeps the unique_ptr
  // from closing an invalid descriptor and gives the loop a simple test.
  const bool haveIconv = opened != reinterpret_cast<iconv_t>(intptr_t{-1});
  const IconvHandle cd(haveIconv ? opened : nullptr);

  std::string out;
  // One byte per call, so a byte that iconv rejects falls back alone and the rest of the text
  // still converts. `byte` is a copy because iconv wants a pointer to non-const input.
  for (char byte : bytes) {
    // The longest UTF-8 form of a Windows-1252 character takes three bytes.
    char converted[3];
    char* in = &byte;
    size_t inLeft = 1;
    char* outPos = converted;
    size_t outLeft = sizeof converted;
    if (cd && iconv(cd.get(), &in, &inLeft, &outPos, &outLeft) != static_cast<size_t>(-1)) {
      // iconv has moved outPos past what it wrote, so exactly the converted bytes are appended:
      // three for 0x80, the euro sign.
      out.append(converted, outPos);
    } else {
      out += Latin1ToUtf8(static_cast<unsigned char>(byte));
    }
  }
  return out;
}

}  // namespace dimwell::sim
