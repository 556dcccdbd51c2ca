#include "platform/sim/sim_system.h"

#include <iconv.h>
#include <openssl/evp.h>
#include <wchar.h>
#include <wctype.h>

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
  return EncodeUtf8(std::u32string(1, byte));
}

}  // namespace

SimSystemInfo::SimSystemInfo() : errorMessages(DefaultErrorMessages()) {
  fileVersions.emplace(kDefaultExecutablePath, kDefaultExecutableVersion);
}

std::optional<SimSystemInfo::FileVersionParts> SimSystemInfo::FileVersion(std::string_view path) {
  const auto found = fileVersions.find(path);
  if (found == fileVersions.end()) return std::nullopt;
  return found->second;
}

std::string SimSystemInfo::LocalTimeLongFormat() {
  uint64_t seconds = uint64_t{timeOfDay.hours} * 3600 + uint64_t{timeOfDay.minutes} * 60 +
                     uint64_t{timeOfDay.seconds};
  if (clockMs) seconds += clockMs() / kMillisecondsPerSecond;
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
  const bool haveIconv = opened != reinterpret_cast<iconv_t>(intptr_t{-1});
  const IconvHandle cd(haveIconv ? opened : nullptr);

  std::string out;
  for (char byte : bytes) {
    // The longest UTF-8 form of a Windows-1252 character takes three bytes.
    char converted[3];
    char* in = &byte;
    size_t inLeft = 1;
    char* outPos = converted;
    size_t outLeft = sizeof converted;
    if (cd && iconv(cd.get(), &in, &inLeft, &outPos, &outLeft) != static_cast<size_t>(-1)) {
      out.append(converted, outPos);
    } else {
      out += Latin1ToUtf8(static_cast<unsigned char>(byte));
    }
  }
  return out;
}

SimLocale::SimLocale(const std::string& name) {
  Select(name);
}

SimLocale::~SimLocale() {
  freelocale(locale_);
}

bool SimLocale::Select(const std::string& name) {
  locale_t selected = newlocale(LC_ALL_MASK, name.c_str(), nullptr);
  const bool found = selected != nullptr;
  if (!found) selected = newlocale(LC_ALL_MASK, kFallbackLocale, nullptr);
  if (selected == nullptr) throw std::runtime_error("The C.UTF-8 locale is not available");
  if (locale_ != nullptr) freelocale(locale_);
  locale_ = selected;
  name_ = found ? name : kFallbackLocale;
  return found;
}

char32_t SimLocale::ToUpper(char32_t c) const {
  return static_cast<char32_t>(towupper_l(static_cast<wint_t>(c), locale_));
}

int SimLocale::Compare(std::string_view l, std::string_view r) const {
  static_assert(sizeof(wchar_t) == sizeof(char32_t), "glibc wide characters are code points");
  const std::u32string lChars = DecodeUtf8(l);
  const std::u32string rChars = DecodeUtf8(r);
  const std::wstring lWide(lChars.begin(), lChars.end());
  const std::wstring rWide(rChars.begin(), rChars.end());
  const int collated = wcscoll_l(lWide.c_str(), rWide.c_str(), locale_);
  if (collated != 0) return collated;
  if (const int byChars = lChars.compare(rChars); byChars != 0) return byChars;
  // Bytes that do not decode are all U+FFFD as characters; the bytes still tell them apart.
  return l.compare(r);
}

std::array<uint8_t, 20> SimCrypto::Sha1(std::string_view data) {
  std::array<uint8_t, 20> digest{};
  unsigned int length = 0;
  if (EVP_Digest(data.data(), data.size(), digest.data(), &length, EVP_sha1(), nullptr) != 1 ||
      length != digest.size()) {
    throw std::runtime_error("OpenSSL could not compute a SHA-1 digest");
  }
  return digest;
}

}  // namespace dimwell::sim
