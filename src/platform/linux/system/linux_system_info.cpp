/*
 * Answers questions about the machine, the running program and the user's locale. The constructor
 * settles the locales and the codeset once, and the methods keep using them, so a later change of
 * the locale variables does not reach an existing object. The time zone, by contrast, is looked up
 * anew for each time text. The running executable is recognised through /proc/self/exe, which
 * serves both its path and its version.
 */
#include "platform/linux/system/linux_system_info.h"

#include <iconv.h>
#include <langinfo.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <system_error>

#include "platform/linux/system/locale_names.h"

namespace dimwell::linux_platform {
namespace {

constexpr const char* kSelf = "/proc/self/exe";
constexpr std::string_view kUtf8 = "UTF-8";
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD
// Longer than any time of day in any locale's format.
constexpr size_t kTimeBufferSize = 128;
constexpr size_t kConvertChunk = 256;

struct ArchitectureName {
  std::string_view machine;
  platform::Architecture architecture;
};

constexpr ArchitectureName kArchitectures[] = {
    {"x86_64", platform::Architecture::X64},  {"i386", platform::Architecture::X86},
    {"i486", platform::Architecture::X86},    {"i586", platform::Architecture::X86},
    {"i686", platform::Architecture::X86},    {"aarch64", platform::Architecture::Arm64},
    {"arm64", platform::Architecture::Arm64},
};

// The category's locale from the environment; C when it is not installed.
locale_t OpenLocale(int mask, const std::string& name) {
  // newlocale gives null for a locale that is not installed. The caller owns the handle returned
  // and must free it.
  locale_t locale = newlocale(mask, name.c_str(), nullptr);
  if (locale == nullptr) locale = newlocale(mask, "C", nullptr);
  if (locale == nullptr) throw std::runtime_error("The C locale is not available");
  return locale;
}

std::string CodesetOf(const std::string& name) {
  const locale_t locale = newlocale(LC_CTYPE_MASK, name.c_str(), nullptr);
  if (locale != nullptr) {
    // The text belongs to the locale, so it is copied before freelocale.
    std::string codeset = nl_langinfo_l(CODESET, locale);
    freelocale(locale);
    return codeset;
  }
  // Not installed: the name may still say what it is; modern systems are UTF-8 otherwise.
  const std::string named = SplitLocaleName(name).codeset;
  return named.empty() ? std::string(kUtf8) : named;
}

bool IsUtf8(std::string_view codeset) {
  return codeset == "UTF-8" || codeset == "utf8" || codeset == "UTF8" || codeset == "utf-8";
}

struct IconvClose {
  void operator()(void* cd) const { iconv_close(static_cast<iconv_t>(cd)); }
};

}  // namespace

const VersionParts kProgramVersion = {DIMWELL_VERSION_PARTS};

platform::Architecture ArchitectureOf(std::string_view machine) {
  for (const ArchitectureName& known : kArchitectures) {
    if (known.machine == machine) return known.architecture;
  }
  return platform::Architecture::Other;
}

// Bad input costs single characters, not the whole text: "caf\xE9" in ISO-8859-1 gives "café";
// with a codeset iconv does not know, it gives "caf" and U+FFFD.
std::string DecodeToUtf8(std::string_view bytes, const std::string& codeset) {
  if (IsUtf8(codeset)) return std::string(bytes);
  const iconv_t opened = iconv_open("UTF-8", codeset.c_str());
  // iconv_open reports failure as -1, not null. Turning that into null keeps the deleter from
  // closing it and marks the missing converter for the loop.
  const bool known = opened != reinterpret_cast<iconv_t>(intptr_t{-1});
  const std::unique_ptr<void, IconvClose> cd(known ? opened : nullptr);
  std::string out;
  char* in = const_cast<char*>(bytes.data());  // iconv's signature; it does not write there
  size_t inLeft = bytes.size();
  while (inLeft > 0) {
    char chunk[kConvertChunk];
    char* outPos = chunk;
    size_t outLeft = sizeof chunk;
    const size_t result = cd ? iconv(cd.get(), &in, &inLeft, &outPos, &outLeft) : size_t(-1);
    // iconv advances `in` and `outPos` by what it handled, so text converted before an error is
    // kept. From ISO-8859-1, 300 ASCII bytes fill the 256-byte chunk, stop with E2BIG and leave 44
    // for the next round.
    out.append(chunk, outPos);
    if (result != size_t(-1) || (cd && errno == E2BIG)) continue;
    // A byte the codeset does not define (or no converter at all): ASCII stays, others are lost.
    const auto byte = static_cast<unsigned char>(*in);
    if (!cd && byte < 0x80) {
      out += static_cast<char>(byte);
    } else {
      out += kReplacement;
    }
    // Skipping one byte guarantees that the loop ends and lets conversion resume right after it.
    ++in;
    --inLeft;
  }
  return out;
}

// messages_ is opened from messagesName_, so the class must declare the name first: members are
// initialised in declaration order.
LinuxSystemInfo::LinuxSystemInfo(Clock clock)
    : clock_(std::move(clock)),
      messagesName_(LocaleNameFor("LC_MESSAGES")),
      messages_(OpenLocale(LC_MESSAGES_MASK, messagesName_)),
      time_(OpenLocale(LC_TIME_MASK, LocaleNameFor("LC_TIME"))),
      codeset_(CodesetOf(LocaleNameFor("LC_CTYPE"))) {}

LinuxSystemInfo::~LinuxSystemInfo() {
  freelocale(messages_);
  freelocale(time_);
}

std::string LinuxSystemInfo::UILanguageName() {
  return LanguageDisplayName(messagesName_);
}

std::optional<VersionParts> LinuxSystemInfo::FileVersion(std::string_view path) {
  std::error_code error;
  // Compares the files, not the spelling, so a link to the executable matches too. A path that
  // does not exist sets `error` and has no version.
  if (!std::filesystem::equivalent(std::filesystem::path(path), kSelf, error) || error)
    return std::nullopt;
  return kProgramVersion;
}

platform::Architecture LinuxSystemInfo::NativeArchitecture() {
  utsname system{};
  if (uname(&system) != 0) return platform::Architecture::Other;
  // "i686" gives X86; a machine name not in the table, such as "riscv64", gives Other.
  return ArchitectureOf(system.machine);
}

std::string LinuxSystemInfo::ExecutablePath() {
  std::error_code error;
  const std::filesystem::path path = std::filesystem::read_symlink(kSelf, error);
  return error ? std::string() : path.string();
}

std::string LinuxSystemInfo::LocalTimeLongFormat() {
  const std::time_t now = clock_ ? clock_() : std::time(nullptr);
  // The zone may have changed since the last entry (the user travels, TZ is set).
  tzset();
  std::tm local{};
  if (localtime_r(&now, &local) == nullptr) return "";
  char text[kTimeBufferSize];
  // strftime_l answers 0 when the text does not fit, which makes the result empty.
  const size_t length = strftime_l(text, sizeof text, "%X", &local, time_);
  return std::string(text, length);
}

std::string LinuxSystemInfo::ErrorMessage(uint32_t code) {
  // The sources are asked in order and the first with a text wins; the system's own messages come
  // last.
  for (const ErrorTexts& source : errorSources_) {
    if (std::optional<std::string> text = source(code)) return std::move(*text);
  }
  // strerror makes up "Unknown error N" for numbers it does not know; those have no message.
  if (code > INT_MAX || strerrorname_np(static_cast<int>(code)) == nullptr) return "";
  return strerror_l(static_cast<int>(code), messages_);
}

std::string LinuxSystemInfo::AnsiToUtf8(std::string_view bytes) {
  return DecodeToUtf8(bytes, codeset_);
}

}  // namespace dimwell::linux_platform
