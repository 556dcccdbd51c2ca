#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

#include "linux/support/temp_dir.h"
#include "platform/linux/system/linux_shell.h"

namespace dimwell::linux_platform {
namespace {

using testing::TempDir;

// How long a started script may take to report; only reached when something is broken.
constexpr int kReportTimeoutMs = 10000;

class FakeFonts final : public FontRegistry {
 public:
  platform::FontHandle Add(int resourceId) override {
    added.push_back(resourceId);
    return resourceId == kKnownFont ? kHandle : 0;
  }
  void Remove(platform::FontHandle handle) override { removed.push_back(handle); }

  static constexpr int kKnownFont = 1;
  static constexpr platform::FontHandle kHandle = 0x100;
  std::vector<int> added;
  std::vector<platform::FontHandle> removed;
};

// A script standing in for a program: it writes its arguments, one a line, then its process id
// and its session id into a pipe the test reads.
class ReportingScript {
 public:
  explicit ReportingScript(const TempDir& dir, const char* name) : path_(dir.Root() / name) {
    if (pipe(fds_) != 0) std::abort();
    // The read end stays in the test; only the write end goes to the script.
    fcntl(fds_[0], F_SETFD, FD_CLOEXEC);
    TempDir::Write(
        path_, "#!/bin/sh\n{ printf '%s\\n' \"$@\"; echo $$; cut -d' ' -f6 /proc/$$/stat; } >&" +
                   std::to_string(fds_[1]) + "\n");
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all);
  }
  ~ReportingScript() {
    CloseWriteEnd();
    close(fds_[0]);
  }
  ReportingScript(const ReportingScript&) = delete;
  ReportingScript& operator=(const ReportingScript&) = delete;

  std::string Path() const { return path_.string(); }

  // Everything the script wrote, once it has ended; the lines it wrote.
  std::vector<std::string> Lines() {
    CloseWriteEnd();
    std::string text;
    pollfd waiting{fds_[0], POLLIN, 0};
    while (poll(&waiting, 1, kReportTimeoutMs) > 0) {
      char chunk[256];
      const ssize_t got = read(fds_[0], chunk, sizeof chunk);
      if (got <= 0) break;
      text.append(chunk, static_cast<size_t>(got));
    }
    std::vector<std::string> lines;
    for (size_t pos = 0; pos < text.size();) {
      const size_t end = text.find('\n', pos);
      lines.push_back(text.substr(pos, end - pos));
      pos = end + 1;
    }
    return lines;
  }

 private:
  void CloseWriteEnd() {
    if (fds_[1] >= 0) close(fds_[1]);
    fds_[1] = -1;
  }
  std::filesystem::path path_;
  int fds_[2] = {-1, -1};
};

TEST(LinuxShell, DocumentGoesToTheOpenerAsOneArgument) {
  TempDir dir;
  ReportingScript opener(dir, "opener");
  FakeFonts fonts;
  LinuxShell shell("/opt/dimwell/dimwell", {"--demo"}, fonts, opener.Path());
  const std::string document = "/tmp/a b; rm -rf \"$HOME\" `x`.html";
  ASSERT_TRUE(shell.OpenFile(document));
  const std::vector<std::string> lines = opener.Lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], document);
  // Detached: the opener leads a session of its own.
  EXPECT_EQ(lines[1], lines[2]);
}

TEST(LinuxShell, OwnExecutableRestartsWithTheProgramsArguments) {
  TempDir dir;
  ReportingScript program(dir, "dimwell");
  ReportingScript opener(dir, "opener");
  FakeFonts fonts;
  LinuxShell shell(program.Path(), {"--demo", "two words"}, fonts, opener.Path());
  ASSERT_TRUE(shell.OpenFile(program.Path()));
  const std::vector<std::string> lines = program.Lines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "--demo");
  EXPECT_EQ(lines[1], "two words");
  EXPECT_EQ(lines[2], lines[3]);
  EXPECT_TRUE(opener.Lines().empty());
}

TEST(LinuxShell, AProgramThatCannotStartFails) {
  TempDir dir;
  FakeFonts fonts;
  EXPECT_FALSE(LinuxShell("/opt/dimwell/dimwell", {}, fonts, (dir.Root() / "missing").string())
                   .OpenFile("/tmp/doc.html"));
  EXPECT_FALSE(LinuxShell((dir.Root() / "gone").string(), {}, fonts)
                   .OpenFile((dir.Root() / "gone").string()));
  EXPECT_FALSE(SpawnDetached({}));
}

TEST(LinuxShell, FontsGoToTheFontRegistry) {
  FakeFonts fonts;
  LinuxShell shell("/opt/dimwell/dimwell", {}, fonts);
  EXPECT_EQ(shell.AddPrivateFont(FakeFonts::kKnownFont), FakeFonts::kHandle);
  EXPECT_EQ(shell.AddPrivateFont(2), 0u);
  shell.RemovePrivateFont(FakeFonts::kHandle);
  EXPECT_EQ(fonts.added, (std::vector<int>{FakeFonts::kKnownFont, 2}));
  EXPECT_EQ(fonts.removed, (std::vector<platform::FontHandle>{FakeFonts::kHandle}));
}

}  // namespace
}  // namespace dimwell::linux_platform
