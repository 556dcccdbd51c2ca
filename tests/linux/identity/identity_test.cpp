/*
 * Tests how monitors are identified from a sysfs tree and from the EDID bytes found there. The
 * model code cases work on byte blocks in memory, while the connector cases build a fake tree with
 * directories and links and then read it through the same listing call. What the listing returns
 * feeds the other checks: its EDID goes into the model code, and its connectors are searched for
 * the one that holds a backlight. Absent or malformed input has to come back as an empty optional
 * or an empty list.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "linux/support/fake_sysfs.h"
#include "platform/linux/identity/drm_connectors.h"
#include "platform/linux/identity/edid.h"

namespace dimwell::linux_platform {
namespace {

using testing::FakeSysfs;
using testing::MakeEdid;

TEST(EdidModelCode, MakerLettersAndProductCode) {
  struct Case {
    const char* label;
    std::vector<uint8_t> edid;
    std::optional<std::string> code;
  };
  std::vector<uint8_t> shortBlock = MakeEdid("DEL", 0x40B6);
  shortBlock.pop_back();
  std::vector<uint8_t> badHeader = MakeEdid("DEL", 0x40B6);
  // Byte 7 is the closing 00 of the fixed eight-byte EDID header, so one wrong header byte is
  // enough to get no code.
  badHeader[7] = 0xFF;
  // A maker id of three raw five-bit codes.
  const auto maker = [](unsigned a, unsigned b, unsigned c) {
    std::vector<uint8_t> edid = MakeEdid("AAA", 0x1234);
    // Five bits per letter, first letter highest: 4, 5, 12 gives 0x10AC, stored high byte first,
    // and reads back as DEL. The checksum is not recomputed, so a code must not depend on it.
    const unsigned id = (a << 10) | (b << 5) | c;
    edid[8] = static_cast<uint8_t>(id >> 8);
    edid[9] = static_cast<uint8_t>(id);
    return edid;
  };
  std::vector<uint8_t> extended = MakeEdid("SAM", 0x0F2A);
  extended.resize(256, 0xAB);
  const Case cases[] = {
      {"laptop panel", MakeEdid("BOE", 0x0A1B), "BOE0A1B"},
      {"product code is little-endian", MakeEdid("DEL", 0x40B6), "DEL40B6"},
      {"letters at both ends", MakeEdid("AZZ", 0xFFFF), "AZZFFFF"},
      {"extension block", extended, "SAM0F2A"},
      {"shorter than a block", shortBlock, std::nullopt},
      {"header broken", badHeader, std::nullopt},
      // Codes outside A-Z, as real monitors carry them, spelled as Windows spells them.
      {"codes 0, 1, 30", maker(0, 1, 30), "@A^1234"},
      {"codes 27, 29, 31", maker(27, 29, 31), "[]_1234"},
      {"code 28 would be a backslash", maker(28, 0, 0), "_@@1234"},
      {"reserved top bit set",
       [&] {
         std::vector<uint8_t> edid = maker(4, 5, 12);
         // 0x10AC becomes 0x90AC; bit 15 belongs to no letter and must be masked off.
         edid[8] |= 0x80;
         return edid;
       }(),
       "DEL1234"},
      {"empty", {}, std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(EdidModelCode(c.edid), c.code) << c.label;
}

TEST(DrmConnectors, ListsConnectorsWithStatusEdidAndDdcBus) {
  FakeSysfs sys;
  sys.AddConnector("card1-eDP-1", true, MakeEdid("BOE", 0x0A1B));
  sys.AddConnector("card1-HDMI-A-1", false, {}, 4);
  const std::filesystem::path dp = sys.AddConnector("card1-DP-1", true, MakeEdid("DEL", 0x40B6));
  // DisplayPort: the AUX channel's adapter lives in the connector's own directory.
  std::filesystem::create_directories(dp / "i2c-7");
  // With two adapters in the directory the lower number, 7, is expected.
  std::filesystem::create_directories(dp / "i2c-9");
  sys.Link("class/drm", "card1", sys.Card());  // the card itself is no connector

  const std::vector<DrmConnector> connectors = ListDrmConnectors(sys.Root());
  // The order is by name in byte order, not by insertion: capitals sort before lower case, so DP,
  // HDMI, eDP.
  ASSERT_EQ(connectors.size(), 3u);
  EXPECT_EQ(connectors[0].name, "card1-DP-1");
  EXPECT_EQ(connectors[0].i2cBus, 7);
  EXPECT_FALSE(connectors[0].BuiltIn());
  EXPECT_EQ(connectors[1].name, "card1-HDMI-A-1");
  EXPECT_FALSE(connectors[1].connected);
  EXPECT_TRUE(connectors[1].edid.empty());
  EXPECT_EQ(connectors[1].i2cBus, 4);
  EXPECT_EQ(connectors[2].name, "card1-eDP-1");
  EXPECT_TRUE(connectors[2].connected);
  EXPECT_TRUE(connectors[2].BuiltIn());
  EXPECT_EQ(EdidModelCode(connectors[2].edid), "BOE0A1B");
  // No adapter must differ from bus 0, which is a valid number.
  EXPECT_EQ(connectors[2].i2cBus, std::nullopt);
}

TEST(DrmConnectors, BusNumberTakesDecimalDigitsOnly) {
  // A signed parse would turn "-0" into bus 0. 2147483647 is the largest int, and one more must be
  // refused, not wrapped.
  const std::pair<const char*, std::optional<int>> cases[] = {
      {"i2c-0", 0},
      {"i2c-17", 17},
      {"i2c-2147483647", 2147483647},
      {"i2c--0", std::nullopt},
      {"i2c--3", std::nullopt},
      {"i2c-+3", std::nullopt},
      {"i2c-", std::nullopt},
      {"i2c-3a", std::nullopt},
      {"i2c-2147483648", std::nullopt},
      {"i2c- 3", std::nullopt},
      {"ddc-3", std::nullopt},
  };
  for (const auto& [name, bus] : cases)
    EXPECT_EQ(I2cBusNumber(name), bus) << name;
  // The same through a connector's "ddc" link.
  FakeSysfs sys;
  const std::filesystem::path hdmi = sys.AddConnector("card1-HDMI-A-1", true, {});
  std::filesystem::create_directories(sys.Root() / "bus/i2c--0");
  // The number comes from the name of the link's target, since "ddc" itself carries none.
  std::filesystem::create_symlink(sys.Root() / "bus/i2c--0", hdmi / "ddc");
  const std::vector<DrmConnector> connectors = ListDrmConnectors(sys.Root());
  ASSERT_EQ(connectors.size(), 1u);
  EXPECT_EQ(connectors[0].i2cBus, std::nullopt);
}

TEST(DrmConnectors, BacklightBelongsToTheConnectorHoldingIt) {
  FakeSysfs sys;
  const std::filesystem::path panel = sys.AddConnector("card1-eDP-1", true, MakeEdid("BOE", 1));
  sys.AddConnector("card1-eDP-10", true, MakeEdid("BOE", 2));
  std::filesystem::create_directories(panel / "intel_backlight");
  sys.Link("class/backlight", "intel_backlight", panel / "intel_backlight");
  const std::filesystem::path firmware = sys.Root() / "devices/LNXSYSTM:00/acpi_video0";
  std::filesystem::create_directories(firmware);
  sys.Link("class/backlight", "acpi_video0", firmware);

  const std::vector<DrmConnector> connectors = ListDrmConnectors(sys.Root());
  // The class path is a link, so it must be resolved before it can be matched to a connector's
  // directory.
  const auto holder = ConnectorHolding(connectors, sys.Root() / "class/backlight/intel_backlight");
  ASSERT_TRUE(holder);
  EXPECT_EQ(holder->name, "card1-eDP-1");  // not eDP-10, whose name merely starts the same
  EXPECT_FALSE(ConnectorHolding(connectors, sys.Root() / "class/backlight/acpi_video0"));
  EXPECT_FALSE(ConnectorHolding(connectors, sys.Root() / "class/backlight/missing"));
}

TEST(DrmConnectors, MissingTreeListsNothing) {
  EXPECT_TRUE(ListDrmConnectors("/nonexistent-sysfs-root").empty());
}

}  // namespace
}  // namespace dimwell::linux_platform
