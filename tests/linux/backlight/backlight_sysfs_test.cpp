/*
 * Table-driven tests for the backlight code, from the text of a single sysfs file up to the list
 * of panels. The first tests feed strings to the parsers, the next check the integer scaling
 * between raw values and percent, and the last build a throwaway sysfs tree. In those, connectors
 * and backlight devices go into a FakeSysfs, ListBacklightPanels reads the tree from its root, and
 * the panels it returns are compared or passed to ReadRawBrightness. The tree has to be filled
 * before the listing, while later changes to the brightness files must show in panels already
 * listed.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "linux/support/fake_sysfs.h"
#include "platform/linux/backlight/backlight_panels.h"
#include "platform/linux/backlight/percent_scale.h"
#include "platform/linux/backlight/sysfs_value.h"

namespace dimwell::linux_platform {
namespace {

using testing::FakeSysfs;
using testing::MakeEdid;

// The top of uint32_t serves as the parser's last accepted number and as an extreme range for the
// scaling. Taking 100 percent of it needs the product 429496729500, which 32-bit arithmetic would
// wrap.
constexpr uint32_t kMax32 = 0xFFFFFFFF;

TEST(SysfsValue, NumbersAsTheKernelPrintsThem) {
  struct Case {
    const char* text;
    std::optional<uint32_t> value;
  };
  // Digits with at most one newline after them are a number; signs, blanks, hex and a second
  // newline are refused rather than skipped. Leading zeros stay decimal, so "007" is 7. One above
  // the 32-bit limit must give nullopt, not wrap to 0.
  const Case cases[] = {
      {"0\n", 0u},
      {"255\n", 255u},
      {"120", 120u},  // no newline: a test tree's file, or a driver that prints none
      {"007\n", 7u},
      {"4294967295\n", kMax32},
      {"4294967296\n", std::nullopt},
      {"", std::nullopt},
      {"\n", std::nullopt},
      {"-1\n", std::nullopt},
      {"+5\n", std::nullopt},
      {" 5\n", std::nullopt},
      {"5 \n", std::nullopt},
      {"5\n\n", std::nullopt},
      {"0x10\n", std::nullopt},
      {"12a\n", std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ParseSysfsNumber(c.text), c.value) << '"' << c.text << '"';
  // The table holds const char*, whose length ends at the first zero byte, so this input needs an
  // explicit length of 2. Otherwise the parser would see a plain "1" and accept it.
  EXPECT_EQ(ParseSysfsNumber(std::string_view("1\0", 2)), std::nullopt) << "embedded zero";
}

TEST(SysfsValue, BacklightTypes) {
  struct Case {
    const char* text;
    std::optional<BacklightType> type;
  };
  // The match is exact and case-sensitive apart from one optional newline at the end, so two types
  // in one file count as none.
  const Case cases[] = {
      {"firmware\n", BacklightType::Firmware},
      {"platform\n", BacklightType::Platform},
      {"raw\n", BacklightType::Raw},
      {"raw", BacklightType::Raw},
      {"Raw\n", std::nullopt},
      {"raw \n", std::nullopt},
      {"", std::nullopt},
      {"firmware\nraw\n", std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ParseBacklightType(c.text), c.type) << '"' << c.text << '"';
}

TEST(PercentScale, MapsBothWaysRoundingHalvesUp) {
  struct Case {
    uint32_t max;
    int32_t percent;
    uint32_t raw;         // RawFromPercent(percent)
    int32_t readPercent;  // PercentFromRaw(raw)
  };
  // Raw is percent * max / 100 and percent is raw * 100 / max, both rounded to the nearest with
  // halves going up. For max 255, 50 percent is 127.5 and becomes 128, which is 50.2 percent and
  // reads 50. A max of 0 must yield 0 both ways instead of dividing by it.
  const Case cases[] = {
      {255, 0, 0, 0},
      {255, 100, 255, 100},
      {255, 50, 128, 50},  // 127.5 goes up; 128 reads 50.2
      {255, 1, 3, 1},      // 2.55
      {100, 37, 37, 37},
      {1000, 33, 330, 33},
      {120000, 7, 8400, 7},
      {10, 44, 4, 40},  // a coarse range reads back its own level
      {10, 45, 5, 50},  // 4.5 goes up
      {1, 49, 0, 0},
      {1, 50, 1, 100},
      {3, 50, 2, 67},  // 1.5 goes up; 66.7 reads 67
      {kMax32, 100, kMax32, 100},
      {kMax32, 50, 2147483648u, 50},
      {255, -5, 0, 0},  // limited to 0..100
      {255, 150, 255, 100},
      {0, 60, 0, 0},  // no range at all
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RawFromPercent(c.percent, c.max), c.raw) << c.max << " " << c.percent;
    EXPECT_EQ(PercentFromRaw(c.raw, c.max), c.readPercent) << c.max << " " << c.raw;
  }
  // Unlimited, 300 of 255 would come out as 118 percent.
  EXPECT_EQ(PercentFromRaw(300, 255), 100) << "a raw value above max reads as max";
}

TEST(PercentScale, EveryPercentSurvivesTheRoundTripFromAHundredSteps) {
  // From 100 steps on, a raw step is at most one percent wide, so rounding to a raw value shifts
  // the percent by half a percent at most and reading rounds it back. With max 101, 50 percent is
  // 50.5, stored as 51, which is 50.495 percent and reads 50.
  for (uint32_t max : {100u, 101u, 120u, 199u, 255u, 937u, 1000u, 7500u, 120000u, kMax32}) {
    for (int32_t percent = kPercentMin; percent <= kPercentMax; ++percent) {
      EXPECT_EQ(PercentFromRaw(RawFromPercent(percent, max), max), percent)
          << "max " << max << " percent " << percent;
    }
    EXPECT_EQ(PercentLevels(max).size(), 101u) << max;
  }
}

TEST(PercentScale, CoarseRangesListEveryRawValueAsOneLevel) {
  EXPECT_EQ(PercentLevels(1), (std::vector<int32_t>{0, 100}));
  EXPECT_EQ(PercentLevels(3), (std::vector<int32_t>{0, 33, 67, 100}));
  EXPECT_EQ(PercentLevels(10), (std::vector<int32_t>{0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100}));
  // Below 100 steps the raw values lie more than one percent apart, so each gets a level of its
  // own and the vector's index is the raw value. For max 3, raw 2 is 66.7 percent, listed as 67,
  // and 67 percent is 2.01, which leads back to 2.
  for (uint32_t max = 1; max < 100; ++max) {
    const std::vector<int32_t> levels = PercentLevels(max);
    // Fatal on purpose: the loop below indexes up to max and would run past the end of a shorter
    // vector.
    ASSERT_EQ(levels.size(), max + 1) << max;
    for (uint32_t raw = 0; raw <= max; ++raw) {
      const int32_t level = levels[raw];
      EXPECT_EQ(PercentFromRaw(raw, max), level) << max;
      EXPECT_EQ(RawFromPercent(level, max), raw) << "level " << level << " of max " << max;
    }
  }
}

// The directory of the graphics card's PCI device, where the firmware's backlight hangs.
std::filesystem::path GraphicsCard(const FakeSysfs& sys) {
  return sys.Card().parent_path().parent_path();
}

// The facts of a panel that the listing test compares, as plain values. The defaults describe the
// usual laptop screen, so most expected rows name just the first three fields.
struct Listed {
  std::string instanceName;
  std::string device;
  uint32_t max;
  std::string connector = "card1-eDP-1";  // empty for a made-up identity
  bool modelFromEdid = true;
  bool operator==(const Listed&) const = default;
};

// gtest finds this through the namespace of Listed and uses it to print both lists when they
// differ.
std::ostream& operator<<(std::ostream& out, const Listed& l) {
  return out << l.instanceName << " by " << l.device << " max " << l.max << " on '" << l.connector
             << "'" << (l.modelFromEdid ? "" : " without an EDID model code");
}

TEST(BacklightPanels, OnePanelPerScreenFromTheDevicesThatCount) {
  struct Case {
    const char* label;
    std::function<void(FakeSysfs&)> build;
    std::vector<Listed> panels;
  };
  // Adds the built-in screen and returns its directory, so that a case can hang a backlight below
  // it. The EDID's maker and product become the model code BOE0A1B in the expected instance names.
  const auto laptop = [](FakeSysfs& sys) {
    return sys.AddConnector("card1-eDP-1", true, MakeEdid("BOE", 0x0A1B));
  };
  const Case cases[] = {
      {"GPU driver's backlight under its panel's connector",
       [&](FakeSysfs& sys) {
         // This screen is connected too but has no backlight of its own, so it must not appear in
         // the list.
         sys.AddConnector("card1-HDMI-A-1", true, MakeEdid("DEL", 0x40B6));
         sys.AddBacklight(laptop(sys), "intel_backlight", "raw", "120000", 60000);
       },
       {{"DISPLAY\\BOE0A1B\\card1-eDP-1", "intel_backlight", 120000}}},
      {"firmware's backlight wins over the raw one of the same panel",
       [&](FakeSysfs& sys) {
         sys.AddBacklight(laptop(sys), "intel_backlight", "raw", "120000", 60000);
         // The firmware's device hangs below the card and not below a connector, yet it has to be
         // matched to the built-in screen. The expected range is its 15, not the raw device's
         // 120000.
         sys.AddBacklight(GraphicsCard(sys) / "backlight", "acpi_video0", "firmware", "15", 7);
       },
       {{"DISPLAY\\BOE0A1B\\card1-eDP-1", "acpi_video0", 15}}},
      {"platform's backlight wins over the raw one",
       [&](FakeSysfs& sys) {
         sys.AddBacklight(laptop(sys), "amdgpu_bl1", "raw", "255", 100);
         sys.AddBacklight(sys.Root() / "devices/platform/dell-laptop", "dell_backlight", "platform",
                          "7", 3);
       },
       {{"DISPLAY\\BOE0A1B\\card1-eDP-1", "dell_backlight", 7}}},
      {"of two firmware backlights the first by name",
       [&](FakeSysfs& sys) {
         laptop(sys);
         // Created in the reverse of name order, so taking the first one created would give the
         // wrong device.
         sys.AddBacklight(GraphicsCard(sys) / "backlight", "acpi_video1", "firmware", "100", 1);
         sys.AddBacklight(GraphicsCard(sys) / "backlight", "acpi_video0", "firmware", "15", 7);
       },
       {{"DISPLAY\\BOE0A1B\\card1-eDP-1", "acpi_video0", 15}}},
      {"firmware's backlight on a machine without a built-in screen",
       [&](FakeSysfs& sys) {
         sys.AddConnector("card1-HDMI-A-1", true, MakeEdid("DEL", 0x40B6));
         // The connector exists but nothing is attached. The firmware's device then has no screen
         // to borrow an identity from and gets one made of LNX0000 and its own name; the connected
         // HDMI screen is not used.
         sys.AddConnector("card1-eDP-1", false, {});
         sys.AddBacklight(GraphicsCard(sys) / "backlight", "acpi_video0", "firmware", "15", 7);
       },
       {{"DISPLAY\\LNX0000\\acpi_video0", "acpi_video0", 15, "", false}}},
      {"panel whose EDID cannot be read",
       [&](FakeSysfs& sys) {
         // Two bytes are too short for an EDID. The model code falls back to LNX0000, but the
         // connector is still known and stays in the instance name.
         const auto edp = sys.AddConnector("card1-eDP-1", true, {0x00, 0xFF});
         sys.AddBacklight(edp, "intel_backlight", "raw", "937", 400);
       },
       {{"DISPLAY\\LNX0000\\card1-eDP-1", "intel_backlight", 937, "card1-eDP-1", false}}},
      {"two panels, each with its own",
       [&](FakeSysfs& sys) {
         sys.AddBacklight(laptop(sys), "intel_backlight", "raw", "120000", 1);
         const auto second = sys.AddConnector("card1-eDP-2", true, MakeEdid("SDC", 0x4142));
         sys.AddBacklight(second, "card1-eDP-2-backlight", "raw", "255", 1);
       },
       {{"DISPLAY\\BOE0A1B\\card1-eDP-1", "intel_backlight", 120000},
        {"DISPLAY\\SDC4142\\card1-eDP-2", "card1-eDP-2-backlight", 255, "card1-eDP-2"}}},
      {"no backlight class at all", [&](FakeSysfs& sys) { laptop(sys); }, {}},
      {"an empty backlight class",
       [&](FakeSysfs& sys) {
         laptop(sys);
         // Unlike the case above, the directory exists; both must give an empty list.
         std::filesystem::create_directories(sys.Root() / "class/backlight");
       },
       {}},
      {"devices without a usable range or type are left out",
       [&](FakeSysfs& sys) {
         const auto edp = laptop(sys);
         const auto card = GraphicsCard(sys) / "backlight";
         // Had one of these firmware entries been accepted, it would have won over the raw device.
         // Seeing intel_backlight in the result therefore proves that all five were dropped.
         sys.AddBacklight(card, "acpi_video0", "firmware", "0", 0);
         sys.AddBacklight(card, "acpi_video1", "firmware", "-1", 0);
         sys.AddBacklight(card, "acpi_video2", "firmware", "", 0);
         sys.AddBacklight(card, "acpi_video3", "Firmware", "15", 0);
         const auto unreadable = sys.AddBacklight(card, "acpi_video4", "firmware", "15", 0);
         // A directory under the file's name makes reading fail even for root, whom permission
         // bits would not stop.
         std::filesystem::remove(unreadable / "max_brightness");
         std::filesystem::create_directory(unreadable / "max_brightness");
         sys.AddBacklight(edp, "intel_backlight", "raw", "120000", 60000);
       },
       {{"DISPLAY\\BOE0A1B\\card1-eDP-1", "intel_backlight", 120000}}},
  };
  for (const Case& c : cases) {
    // A new tree for each case keeps one case's devices out of the next.
    FakeSysfs sys;
    c.build(sys);
    std::vector<Listed> listed;
    for (const BacklightPanel& panel : ListBacklightPanels(sys.Root()))
      listed.push_back({panel.InstanceName(), panel.name, panel.maxBrightness, panel.connector,
                        panel.modelFromEdid});
    // Comparing vectors checks the order of the panels as well as their fields.
    EXPECT_EQ(listed, c.panels) << c.label;
  }
}

TEST(BacklightPanels, ModelCodeSplitsIntoMakerAndProduct) {
  // No tree is needed, because both parts are cut from modelCode: three characters of maker, then
  // four of product.
  BacklightPanel panel;
  panel.modelCode = "BOE0A1B";
  EXPECT_EQ(panel.Manufacturer(), "BOE");
  EXPECT_EQ(panel.ProductCode(), "0A1B");
}

TEST(BacklightPanels, CurrentValueIsReadAgainAtEveryCall) {
  FakeSysfs sys;
  const auto edp = sys.AddConnector("card1-eDP-1", true, MakeEdid("BOE", 0x0A1B));
  // Of the last two numbers, 200 goes into brightness and 180 into actual_brightness; they differ
  // so that a result shows which file was read.
  const auto dir = sys.AddBacklight(edp, "intel_backlight", "raw", "255", 200, 180);
  // Listed once and kept: the changes below must show without a new listing.
  const std::vector<BacklightPanel> panels = ListBacklightPanels(sys.Root());
  ASSERT_EQ(panels.size(), 1u);
  // actual_brightness is what the hardware holds while brightness is what was asked for last.
  EXPECT_EQ(ReadRawBrightness(panels[0]), 180u);
  sys.Write(dir / "actual_brightness", "90\n");
  EXPECT_EQ(ReadRawBrightness(panels[0]), 90u);
  // With actual_brightness gone the reader falls back to brightness, which still holds 200.
  std::filesystem::remove(dir / "actual_brightness");
  EXPECT_EQ(ReadRawBrightness(panels[0]), 200u);
  sys.Write(dir / "brightness", "bogus\n");
  EXPECT_EQ(ReadRawBrightness(panels[0]), std::nullopt);
}

TEST(BacklightPanels, AValueThatCannotBeReadSaysWhichFileAndWhy) {
  FakeSysfs sys;
  const auto edp = sys.AddConnector("card1-eDP-1", true, MakeEdid("BOE", 0x0A1B));
  const auto dir = sys.AddBacklight(edp, "intel_backlight", "raw", "255", 200, 180);
  const std::vector<BacklightPanel> panels = ListBacklightPanels(sys.Root());
  ASSERT_EQ(panels.size(), 1u);
  // Error messages name the file by its path through the backlight class.
  const std::filesystem::path entry = sys.Root() / "class/backlight/intel_backlight";
  std::string why = "untouched";
  EXPECT_EQ(ReadRawBrightness(panels[0], &why), 180u);
  // The text is written on failure only, so a caller's string survives a successful read.
  EXPECT_EQ(why, "untouched");
  // A file that is present but holds no number is an error of its own: there is no fallback to
  // brightness, although that still holds 200.
  sys.Write(dir / "actual_brightness", "-3\n");
  EXPECT_EQ(ReadRawBrightness(panels[0], &why), std::nullopt);
  EXPECT_EQ(why, (entry / "actual_brightness").string() + " holds no number");
  std::filesystem::remove(dir / "actual_brightness");
  // With both files missing, the message names brightness, the one tried last.
  std::filesystem::remove(dir / "brightness");
  EXPECT_EQ(ReadRawBrightness(panels[0], &why), std::nullopt);
  EXPECT_EQ(why, (entry / "brightness").string() + ": No such file or directory");
}

}  // namespace
}  // namespace dimwell::linux_platform
