/*
 * Checks that a laptop panel's brightness is read and written as a percent of the raw range its
 * sysfs backlight declares. A Laptop puts a connector and a backlight into a fake sysfs tree,
 * lists the panels found there and builds the screen from the first. The tests then change the
 * brightness file behind the screen's back or read what the screen wrote to it, and compare the
 * log. The fixture's values end in a newline and the screen's do not, so the file's text also
 * shows who wrote it last.
 */
#include "platform/linux/screens/backlight_panel_screen.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "linux/screens/logged.h"
#include "linux/support/fake_sysfs.h"
#include "support/sim_fixture.h"

namespace dimwell::linux_platform {
namespace {

using testing::FakeSysfs;
using testing::Logged;
using testing::MakeEdid;

// Returns the whole file, any newline included. A file that cannot be opened gives an empty
// string, so a comparison fails instead of throwing.
std::string FileText(const std::filesystem::path& file) {
  std::ifstream in(file);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// What a read handed its judge: the value, and the second look.
struct Looks {
  // The start value -1 lies outside 0..100, so a look that never took place cannot pass for a
  // percent.
  int64_t value = -1;
  int64_t again = -1;
};

// A laptop with one panel: intel_backlight, range 0..`max`, at `brightness`.
struct Laptop {
  // `max` is text and not a number, since it stands for the content of a sysfs file. The tree must
  // be filled before ListBacklightPanels runs, as the screen is made from what that finds.
  explicit Laptop(std::string_view max = "255", int64_t brightness = 128) {
    const auto edp = sys.AddConnector("card1-eDP-1", true, MakeEdid("BOE", 0x0A1B));
    backlight = sys.AddBacklight(edp, "intel_backlight", "raw", max, brightness);
    const std::vector<BacklightPanel> panels = ListBacklightPanels(sys.Root());
    // EXPECT does not end the constructor, so at(0) below is what stops an empty list, by
    // throwing.
    EXPECT_EQ(panels.size(), 1u);
    screen = std::make_unique<BacklightPanelScreen>(panels.at(0), login1, writePath, f.log);
  }

  // The first look, and a second one after `between` ran; nullopt when nothing could be read.
  std::optional<Looks> Read(const std::function<void()>& between = {}) {
    Looks looks;
    const bool read = screen->Read([&](BrightnessReading& reading) {
      looks.value = reading.Value();
      if (between) between();
      // The judge says true whatever this returns, so a failure here has to be remembered by the
      // screen for Read to give false.
      looks.again = reading.LookAgain();
      return true;
    });
    return read ? std::optional<Looks>(looks) : std::nullopt;
  }

  FakeSysfs sys;
  std::filesystem::path backlight;
  test::SimFixture f;
  // Never reached while the brightness file may be written.
  std::shared_ptr<Login1Client> login1 = std::make_shared<Login1Client>();
  // Passed to the screen when it is built, so changing it on a finished Laptop has no effect on
  // that screen's writes.
  WritePath writePath = WritePath::FileFirst;
  std::unique_ptr<BacklightPanelScreen> screen;
};

TEST(BacklightPanelScreen, ReadsThePercentFromSysfsAtEveryLook) {
  Laptop laptop;
  EXPECT_EQ(laptop.screen->Kind(), ScreenKind::BuiltInPanel);
  std::optional<Looks> looks = laptop.Read();
  ASSERT_TRUE(looks);
  // 128 of 255 is 50.2 percent, which reads as 50.
  EXPECT_EQ(looks->value, 50);
  EXPECT_EQ(looks->again, 50);
  // The brightness keys change the panel behind the program's back, even while it is judged.
  laptop.sys.Write(laptop.backlight / "brightness", "255\n");
  looks = laptop.Read([&] { laptop.sys.Write(laptop.backlight / "brightness", "51\n"); });
  ASSERT_TRUE(looks);
  EXPECT_EQ(looks->value, 100);
  // 51 of 255 is exactly 20 percent. The first look keeps its 100 while the second goes to the
  // file again.
  EXPECT_EQ(looks->again, 20);
  EXPECT_TRUE(Logged(laptop.f.log).empty());

  // The judge's verdict is the read's.
  EXPECT_FALSE(laptop.screen->Read([](BrightnessReading&) { return false; }));
}

TEST(BacklightPanelScreen, AValueThatCannotBeReadIsLoggedAndFails) {
  Laptop laptop;
  laptop.sys.Write(laptop.backlight / "brightness", "gone\n");
  EXPECT_FALSE(laptop.Read());
  // A second look that finds nothing fails the read as well.
  laptop.sys.Write(laptop.backlight / "brightness", "10\n");
  // The first look succeeds with 10; only the text put there before the second look is no number.
  EXPECT_FALSE(laptop.Read([&] { laptop.sys.Write(laptop.backlight / "brightness", "x\n"); }));
  const std::string line =
      "] Backlight intel_backlight: could not read its brightness: " +
      (laptop.sys.Root() / "class/backlight/intel_backlight/brightness").string() +
      " holds no number";
  // One line for each failed read: a failure at the second look is logged in the same words as one
  // at the first.
  EXPECT_EQ(Logged(laptop.f.log), (std::vector<std::string>{line, line}));
}

TEST(BacklightPanelScreen, ACoarsePanelReadsAsThePercentOfItsRawValue) {
  Laptop laptop("4", 3);
  // With a maximum of 4 there are only five raw steps, and 3 of 4 is 75 percent.
  const std::optional<Looks> looks = laptop.Read();
  ASSERT_TRUE(looks);
  EXPECT_EQ(looks->value, 75);
  ASSERT_TRUE(laptop.screen->Write(40));  // 1.6 rounds to 2, which reads back as 50
  EXPECT_EQ(FileText(laptop.backlight / "brightness"), "2");
  EXPECT_EQ(laptop.Read()->value, 50);
}

TEST(BacklightPanelScreen, WritesAWritableFileAtOnce) {
  Laptop laptop;
  ASSERT_TRUE(laptop.screen->Write(30));
  EXPECT_EQ(FileText(laptop.backlight / "brightness"), "77");  // 76.5 rounds up
  // 77 of 255 is 30.2 percent, so the rounded raw value reads back as the percent that was asked
  // for.
  EXPECT_EQ(laptop.Read()->value, 30);
  ASSERT_TRUE(laptop.screen->Write(100));
  EXPECT_EQ(FileText(laptop.backlight / "brightness"), "255");
  ASSERT_TRUE(laptop.screen->Write(0));
  EXPECT_EQ(FileText(laptop.backlight / "brightness"), "0");
  EXPECT_TRUE(Logged(laptop.f.log).empty());
}

TEST(BacklightPanelScreen, RefusesAValueOutsideThePercentsUnsent) {
  Laptop laptop;
  EXPECT_FALSE(laptop.screen->Write(101));
  EXPECT_FALSE(laptop.screen->Write(-1));
  // The newline is still there, so the file was not rewritten even with its old value.
  EXPECT_EQ(FileText(laptop.backlight / "brightness"), "128\n");
  EXPECT_EQ(Logged(laptop.f.log),
            (std::vector<std::string>{
                "] Backlight intel_backlight: not set to 101 percent, which lies outside 0..100",
                "] Backlight intel_backlight: not set to -1 percent, which lies outside 0..100"}));
}

TEST(BacklightPanelScreen, AFileThatCannotBeWrittenFailsWithTheDeviceAndCause) {
  Laptop laptop;
  // A directory in its place: opening it for writing fails for every user, root included.
  std::filesystem::remove(laptop.backlight / "brightness");
  std::filesystem::create_directory(laptop.backlight / "brightness");
  EXPECT_FALSE(laptop.screen->Write(30));
  // The one line carries the file's own error.
  EXPECT_EQ(Logged(laptop.f.log),
            std::vector<std::string>{
                "] Backlight intel_backlight: could not write " +
                (laptop.sys.Root() / "class/backlight/intel_backlight/brightness").string() +
                ": Is a directory"});
}

TEST(BacklightPanelScreen, LogindsFailureIsLoggedWithItsText) {
  Laptop laptop;
  laptop.login1 = std::make_shared<Login1Client>("unix:path=/nonexistent/dimwell-test-bus");
  const std::vector<BacklightPanel> panels = ListBacklightPanels(laptop.sys.Root());
  // A second screen over the same panel, set to login1 alone, so the writable brightness file is
  // no way out when the bus cannot be reached.
  BacklightPanelScreen screen(panels.at(0), laptop.login1, WritePath::Login1Only, laptop.f.log);
  EXPECT_FALSE(screen.Write(30));
  // The file keeps its value: a failed login1 call does not fall back on it.
  EXPECT_EQ(FileText(laptop.backlight / "brightness"), "128\n");
  ASSERT_EQ(Logged(laptop.f.log).size(), 1u);
  // Only the start is compared, because the cause that follows is the bus connection's own text.
  EXPECT_TRUE(Logged(laptop.f.log)[0].starts_with(
      "] Backlight intel_backlight: could not reach the system bus: "))
      << Logged(laptop.f.log)[0];
}

TEST(BacklightPanelScreen, ABacklightThatIsGoneFailsSilently) {
  Laptop laptop;
  // Only the entry under class/backlight goes. The device's directory stays, which is why the file
  // can still be read below to show that nothing was written.
  std::filesystem::remove(laptop.sys.Root() / "class/backlight/intel_backlight");
  EXPECT_FALSE(laptop.screen->Write(30));
  EXPECT_FALSE(laptop.Read());
  EXPECT_EQ(FileText(laptop.backlight / "brightness"), "128\n");
  EXPECT_TRUE(Logged(laptop.f.log).empty());
}

}  // namespace
}  // namespace dimwell::linux_platform
