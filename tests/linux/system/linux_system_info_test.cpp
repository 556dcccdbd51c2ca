/*
 * Checks the answers the program gets about the system: interface language, processor type, file
 * version, long time, error texts, decoded bytes and locale rules. Many tests pin environment
 * variables with scoped objects and then build a new LinuxSystemInfo while those objects live, so
 * the variables decide the result and not the machine. The clock is passed in as a function for
 * the same reason. Tables of cases label each row with SCOPED_TRACE, so a failure names its row.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "linux/support/temp_dir.h"
#include "platform/linux/system/linux_locale_rules.h"
#include "platform/linux/system/linux_system_info.h"
#include "platform/linux/system/locale_names.h"

// glibc keeps every locale it loads from files (here, from the test's own LOCPATH) for the rest of
// the process and never frees the directory list it split LOCPATH into; LeakSanitizer reports
// that at exit in the sanitized build. A locale of the system's archive, as the program loads
// them, costs no such allocation.
extern "C" const char* __lsan_default_suppressions() {
  // LeakSanitizer finds this function by its unmangled name, hence the C linkage. The text is a
  // list of "leak:<pattern>" lines; a leak is dropped when a function in its allocation stack
  // matches.
  return "leak:__argz_add_sep\n";
}

namespace dimwell::linux_platform {
namespace {

using platform::Architecture;
using testing::ScopedEnv;
using testing::TempDir;

// The three variables that name the messages locale, set for the life of the object.
struct LocaleEnv {
  // The parameters stand in order of precedence: a non-empty LC_ALL beats LC_MESSAGES, which beats
  // LANG.
  LocaleEnv(const char* all, const char* messages, const char* lang)
      : all("LC_ALL", all), messages("LC_MESSAGES", messages), lang("LANG", lang) {}
  ScopedEnv all;
  ScopedEnv messages;
  ScopedEnv lang;
};

TEST(LinuxSystemInfo, LanguageNameFollowsTheMessagesLocale) {
  // Territories no locale has, so the names come from the program's own table on any machine.
  struct Case {
    const char* all;
    const char* messages;
    const char* lang;
    std::string name;
  };
  // In the first row LC_ALL wins over two other languages. The second drops both codeset and
  // "@euro" before the lookup. In the third, empty strings count as unset, so LANG decides. C,
  // POSIX and no variable at all give English, while "de", which gets no name here, comes back as
  // the whole locale name with its codeset.
  const std::vector<Case> cases = {
      {"uk_XX.UTF-8", "ru_XX", "en_XX", "Ukrainian (XX)"},
      {nullptr, "ru_XX.UTF-8@euro", "en_XX", "Russian (XX)"},
      {"", "", "en_XX", "English (XX)"},
      {nullptr, nullptr, "ru", "Russian"},
      {nullptr, nullptr, nullptr, "English"},
      {"C.UTF-8", nullptr, nullptr, "English"},
      {"POSIX", nullptr, nullptr, "English"},
      {"de_XX.UTF-8", nullptr, nullptr, "de_XX.UTF-8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LocaleEnv env(c.all, c.messages, c.lang);
    EXPECT_EQ(LinuxSystemInfo().UILanguageName(), c.name);
  }
}

TEST(LinuxSystemInfo, LanguageNameOfAnInstalledLocaleIsItsOwn) {
  TempDir locales;
  // The output path holds a slash, so localedef writes a directory there and leaves the system's
  // locale archive alone.
  const std::string command = "localedef -i uk_UA -f UTF-8 " +
                              (locales.Root() / "uk_UA.UTF-8").string() + " >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) GTEST_SKIP() << "localedef cannot build uk_UA here";
  // glibc finds a locale under LOCPATH by its directory name, so the folder built above must be
  // called exactly what LC_MESSAGES asks for below.
  ScopedEnv path("LOCPATH", locales.Root().c_str());
  LocaleEnv env(nullptr, "uk_UA.UTF-8", nullptr);
  EXPECT_EQ(LinuxSystemInfo().UILanguageName(), "Ukrainian (Ukraine)");
}

TEST(LinuxSystemInfo, ArchitectureFromTheMachineName) {
  struct Case {
    const char* machine;
    Architecture architecture;
  };
  // The 32-bit "armv7l" must not pass for Arm64, and an empty machine name is Other, not an error.
  const std::vector<Case> cases = {
      {"x86_64", Architecture::X64},   {"i686", Architecture::X86},
      {"i386", Architecture::X86},     {"aarch64", Architecture::Arm64},
      {"armv7l", Architecture::Other}, {"riscv64", Architecture::Other},
      {"", Architecture::Other},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.machine);
    EXPECT_EQ(ArchitectureOf(c.machine), c.architecture);
  }
}

TEST(LinuxSystemInfo, OnlyTheProgramsOwnExecutableHasAVersion) {
  LinuxSystemInfo system;
  const std::filesystem::path self = system.ExecutablePath();
  ASSERT_TRUE(self.is_absolute()) << self;
  EXPECT_EQ(system.FileVersion(self.string()), kProgramVersion);

  TempDir dir;
  // The link has a different path but leads to the same file, so a plain comparison of path
  // strings would fail here.
  std::filesystem::create_symlink(self, dir.Root() / "link");
  EXPECT_EQ(system.FileVersion((dir.Root() / "link").string()), kProgramVersion);
  // A file that exists but is not the program, a missing one and an empty path all give no value.
  TempDir::Write(dir.Root() / "other", "x");
  EXPECT_FALSE(system.FileVersion((dir.Root() / "other").string()));
  EXPECT_FALSE(system.FileVersion((dir.Root() / "missing").string()));
  EXPECT_FALSE(system.FileVersion(""));
}

TEST(LinuxSystemInfo, LongTimeFormatOfTheUsersLocaleAndZone) {
  LocaleEnv env("C", nullptr, nullptr);
  ScopedEnv zone("TZ", "UTC0");
  // 1700000000 seconds are 19675 whole days and 80000 seconds, and 80000 s is 22 h 13 min 20 s.
  constexpr std::time_t k221320 = 1700000000;  // 2023-11-14 22:13:20 UTC
  EXPECT_EQ(LinuxSystemInfo([] { return k221320; }).LocalTimeLongFormat(), "22:13:20");
  // The sign in a POSIX TZ value counts westward, so "XXX-3" is three hours ahead of UTC and
  // 22:13:20 becomes 01:13:20 of the next day. The new value must be noticed although a time was
  // already formatted in this process.
  ScopedEnv east("TZ", "XXX-3");
  EXPECT_EQ(LinuxSystemInfo([] { return k221320; }).LocalTimeLongFormat(), "01:13:20");
}

TEST(LinuxSystemInfo, ErrorMessagesOfErrnoCodesAndOfAddedSources) {
  LocaleEnv env("C", nullptr, nullptr);
  LinuxSystemInfo system;
  EXPECT_EQ(system.ErrorMessage(ENOENT), "No such file or directory");
  EXPECT_EQ(system.ErrorMessage(0), "Success");
  // glibc itself would say "Unknown error 4000"; an empty string is how ErrorMessage tells that it
  // has no text.
  EXPECT_EQ(system.ErrorMessage(4000), "");        // no errno value
  EXPECT_EQ(system.ErrorMessage(0xC0262582), "");  // beyond int

  constexpr uint32_t kOwnCode = 3007;  // as the DDC/CI backend numbers its library's codes
  // A source answers nullopt for codes it does not know, and the errno texts must still be reached
  // after one is added, as the ENOENT check below shows.
  system.AddErrorTexts([](uint32_t code) -> std::optional<std::string> {
    if (code == kOwnCode) return "The monitor did not answer.";
    return std::nullopt;
  });
  EXPECT_EQ(system.ErrorMessage(kOwnCode), "The monitor did not answer.");
  EXPECT_EQ(system.ErrorMessage(ENOENT), "No such file or directory");
}

TEST(DecodeToUtf8, ConvertsFromTheCodeset) {
  struct Case {
    const char* label;
    std::string bytes;
    const char* codeset;
    std::string utf8;
  };
  // UTF-8 input is passed through unchecked, even the invalid FF. Elsewhere a byte that cannot be
  // converted becomes U+FFFD (EF BF BD) and the rest goes on, so "a\x81z" keeps its "a" and "z".
  // An unknown codeset is treated like ASCII.
  const std::vector<Case> cases = {
      {"UTF-8 as it stands", "\xD0\x9F\xFF", "UTF-8", "\xD0\x9F\xFF"},
      {"Windows Cyrillic", "\xCF\xF0\xE8 1", "CP1251", "\xD0\x9F\xD1\x80\xD0\xB8 1"},
      {"Latin-1", "caf\xE9", "ISO-8859-1", "caf\xC3\xA9"},
      {"undefined byte", "a\x81z", "CP1252", "a\xEF\xBF\xBDz"},
      {"ASCII", "a\xE9z", "ANSI_X3.4-1968", "a\xEF\xBF\xBDz"},
      {"unknown codeset", "a\xE9z", "NO-SUCH-CODESET", "a\xEF\xBF\xBDz"},
      {"embedded NUL", std::string("a\0b", 3), "CP1251", std::string("a\0b", 3)},
      {"longer than one chunk", std::string(1000, '\xE9'), "ISO-8859-1",
       [] {
         // Each E9 byte grows to two, so 1000 bytes in must give 2000 out with none lost where
         // chunks meet.
         std::string s;
         for (int i = 0; i < 1000; ++i)
           s += "\xC3\xA9";
         return s;
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(DecodeToUtf8(c.bytes, c.codeset), c.utf8);
  }
}

TEST(LinuxSystemInfo, AnsiBytesAreInTheCodesetOfTheUsersLocale) {
  {
    LocaleEnv env("xx_XX.CP1251", nullptr, nullptr);  // not installed: the name tells the codeset
    EXPECT_EQ(LinuxSystemInfo().AnsiToUtf8("\xCF"), "\xD0\x9F");
  }
  // The block above has ended, so its variables are no longer in force. Here the two bytes of one
  // letter are already UTF-8 and stay as they are.
  LocaleEnv env("C.UTF-8", nullptr, nullptr);
  EXPECT_EQ(LinuxSystemInfo().AnsiToUtf8("\xD0\x9F"), "\xD0\x9F");
}

TEST(LinuxLocaleRules, UsersLocaleOrCUtf8) {
  // The second name belongs to no installed locale, so the same results must also come from the
  // fallback.
  for (const char* name : {"C.UTF-8", "xx_XX.UTF-8"}) {
    SCOPED_TRACE(name);
    LocaleEnv env(name, nullptr, nullptr);
    const LinuxLocaleRules rules;
    EXPECT_EQ(rules.ToUpper(U'я'), U'Я');
    EXPECT_EQ(rules.ToUpper(U'ß'), U'ß');  // no single upper-case character
    EXPECT_EQ(rules.ToUpper(U'7'), U'7');
    EXPECT_EQ(rules.Compare("abc", "abc"), 0);
    EXPECT_NE(rules.Compare("abc", "ABC"), 0);
    EXPECT_LT(rules.Compare("a", "b"), 0);
    EXPECT_GT(rules.Compare("b", "a"), 0);
    // The views carry their length, and the strings differ only after the NUL. A comparison that
    // stopped there, as strcoll does, would call them equal.
    EXPECT_NE(rules.Compare(std::string_view("a\0b", 3), std::string_view("a\0c", 3)), 0);
  }
}

}  // namespace
}  // namespace dimwell::linux_platform
