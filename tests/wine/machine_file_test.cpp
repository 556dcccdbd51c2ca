/*
 * Checks the conversion between machine file text and simulated machine in both directions. The
 * sample kMachine is parsed and compared member by member, then written and parsed again to show
 * that nothing changes on the way. A parameterized suite feeds in texts whose second line is wrong
 * and checks both the line number and the reason in the error.
 */
#include "wine/machine_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace dimwell::wine_test {
namespace {

using ::testing::HasSubstr;

// Every kind of setting once, with the values a test of the stand-ins needs.
constexpr std::string_view kMachine = R"(# a laptop and a monitor
wmi-service-running 0
[panel]
instance-name DISPLAY\SDC4142\4&2f1a3b5c&0&UID265988_0
manufacturer-name SDC
user-friendly-name
user-friendly-name-length null
product-code-id 4142
brightness 40
levels 0 50 100
set-result none
[panel]
instance-name DISPLAY\DEL41A8\5&1c2d3e4f&0&UID4352_0
user-friendly-name DELL U2415
user-friendly-name-length 10
brightness-class 0
methods-class 0
levels null
set-result 5

[monitor]
handle 0x10001
adapter-device \\.\DISPLAY1
display-device 1 \\?\DISPLAY#DEL41A8#5&1c2d3e4f&0&UID4352#{e6f07b5f-ee97-4a90-b076-33f57bf4eaa7}
display-device 9 \\?\DISPLAY#MIRROR#1#{x}
count-error 31
[physical]
handle 2
minimum 5
current 70
maximum 90
capabilities (prot(monitor)model(U2415)vcp(10 12))
unplugged 1
get-brightness-error 0xC0262585
ignore-set 1
)";

TEST(MachineFile, ReadsEverySetting) {
  const sim::SimMachine machine = ParseMachine(kMachine);
  EXPECT_FALSE(machine.wmiServiceRunning);
  // ASSERT ends the test on a wrong count, before the indexing below could read past the end of
  // the vector.
  ASSERT_EQ(machine.panels.size(), 2u);
  const sim::SimPanel& laptop = machine.panels[0];
  EXPECT_EQ(laptop.instanceName, "DISPLAY\\SDC4142\\4&2f1a3b5c&0&UID265988_0");
  // WMI's name fields are zero padded to their fixed sizes.
  EXPECT_EQ(laptop.manufacturerName,
            std::vector<uint16_t>({'S', 'D', 'C', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  // The sample line is the bare name without a blank or value, which reads as an empty text and
  // becomes 13 zeros.
  EXPECT_EQ(laptop.userFriendlyName, std::vector<uint16_t>(13, 0));
  EXPECT_EQ(laptop.productCodeId.size(), 16u);
  EXPECT_EQ(laptop.userFriendlyNameLength, std::nullopt);
  EXPECT_EQ(laptop.brightness, 40);
  EXPECT_EQ(laptop.levels, (std::vector<int32_t>{0, 50, 100}));
  // Written "none" in the sample, while the name length above is "null"; both arrive as an empty
  // optional.
  EXPECT_EQ(laptop.setResult, std::nullopt);
  const sim::SimPanel& external = machine.panels[1];
  // The length comes from its own line and is not computed from the name, though "DELL U2415" does
  // have 10 characters.
  EXPECT_EQ(external.userFriendlyNameLength, 10);
  EXPECT_FALSE(external.brightnessClass);
  EXPECT_FALSE(external.methodsClass);
  EXPECT_EQ(external.levels, std::nullopt);
  EXPECT_EQ(external.setResult, 5);

  ASSERT_EQ(machine.desktop.size(), 1u);
  const sim::SimDesktopMonitor& monitor = machine.desktop[0];
  EXPECT_EQ(monitor.handle, 0x10001u);
  EXPECT_EQ(monitor.adapterDevice, "\\\\.\\DISPLAY1");
  ASSERT_EQ(monitor.displayDevices.size(), 2u);
  // The second device has flags 9, which is 1 for active plus 8 for mirroring.
  EXPECT_TRUE(monitor.displayDevices[1].active);
  EXPECT_TRUE(monitor.displayDevices[1].mirroring);
  EXPECT_EQ(monitor.displayDevices[1].deviceId, "\\\\?\\DISPLAY#MIRROR#1#{x}");
  EXPECT_EQ(monitor.countError, 31u);
  ASSERT_EQ(monitor.physical.size(), 1u);
  const sim::SimPhysicalMonitor& physical = monitor.physical[0];
  EXPECT_EQ(physical.handle, 2u);
  EXPECT_EQ(physical.minimum, 5u);
  EXPECT_EQ(physical.current, 70u);
  EXPECT_EQ(physical.maximum, 90u);
  // The blanks inside the value survive, since only the first one on the line separates name and
  // value.
  EXPECT_EQ(physical.capabilities, "(prot(monitor)model(U2415)vcp(10 12))");
  EXPECT_TRUE(physical.unplugged);
  // The sample gives 0xC0262585, which is too large for a signed 32-bit number and would be
  // refused for such a member.
  EXPECT_EQ(physical.getBrightnessError, sim::kErrorGraphicsDdcciInvalidData);
  EXPECT_TRUE(physical.ignoreSet);
}

// The stand-ins write the machine back after every change: what they write must read back as the
// same machine, or a brightness set by the program would change the machine in other ways.
TEST(MachineFile, WritesWhatItReadsBack) {
  // The two written texts are compared with each other, not with kMachine, whose comment,
  // hexadecimal numbers and omitted settings are not written back as they stand.
  const std::string written = FormatMachine(ParseMachine(kMachine));
  EXPECT_EQ(FormatMachine(ParseMachine(written)), written);
  // Equal texts alone would not show a value lost in the first writing, so some members are also
  // checked against what the sample says.
  const sim::SimMachine machine = ParseMachine(written);
  EXPECT_EQ(machine.panels[1].userFriendlyName, ParseMachine(kMachine).panels[1].userFriendlyName);
  EXPECT_EQ(machine.panels[0].levels, (std::vector<int32_t>{0, 50, 100}));
  EXPECT_EQ(machine.desktop[0].displayDevices.size(), 2u);
  EXPECT_EQ(machine.desktop[0].physical[0].capabilities, "(prot(monitor)model(U2415)vcp(10 12))");
}

// With the carriage return left on, "[panel]" would not match as a header and "7" would not parse
// as a number.
TEST(MachineFile, AcceptsWindowsLineEnds) {
  EXPECT_EQ(ParseMachine("[panel]\r\nbrightness 7\r\n").panels.at(0).brightness, 7);
}

// A text whose second line is the wrong one, and a part of the message expected for it.
struct Refused {
  std::string_view text;
  std::string_view reason;
};

class MachineFileRefuses : public ::testing::TestWithParam<Refused> {};

TEST_P(MachineFileRefuses, NamingTheLine) {
  try {
    ParseMachine(GetParam().text);
    // FAIL returns from the test without throwing, so the handler below sees only what
    // ParseMachine throws. An exception of another type is not caught here and fails the test.
    FAIL() << "accepted: " << GetParam().text;
  } catch (const MachineFileError& error) {
    EXPECT_THAT(error.what(), HasSubstr("line 2: "));
    EXPECT_THAT(error.what(), HasSubstr(GetParam().reason));
  }
}

// Several cases sit just past a limit: 4294967296 is one more than 32 unsigned bits hold, and the
// manufacturer name has 17 characters for a field of 16. "4O" ends in a letter, not a zero. The
// empty line before "[physical]" shows that skipped lines are counted.
INSTANTIATE_TEST_SUITE_P(
    Cases, MachineFileRefuses,
    ::testing::Values(Refused{"[panel]\ncurrent 5\n", "no such setting here"},
                      Refused{"\n[physical]\n", "needs a monitor before it"},
                      Refused{"[panel]\nbrightness 4O\n", "not a number"},
                      Refused{"[panel]\nbrightness\n", "not a number"},
                      Refused{"[monitor]\ncount-error 4294967296\n", "not a number of its range"},
                      Refused{"[monitor]\ncount-error -1\n", "not a number"},
                      Refused{"[panel]\nmethods-class yes\n", "not 0 or 1"},
                      Refused{"[panel]\nmanufacturer-name ABCDEFGHIJKLMNOPQ\n", "longer than"},
                      Refused{"[panel]\nlevels 0 x 100\n", "not a number"},
                      Refused{"[monitor]\ndisplay-device 1\n", "FLAGS ID"}));

}  // namespace
}  // namespace dimwell::wine_test
