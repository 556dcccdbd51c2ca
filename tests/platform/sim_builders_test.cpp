/*
 * Checks the helpers that turn a short screen description into the records of a simulated PC. One
 * ScreenSpec feeds both sides: its model and instance end up in the WMI instance name, joined by
 * backslashes with "_0" at the end, and in the desktop's display device id, joined by "#". Both
 * must name the same monitor, or code that matches the two lists would find no pair.
 */
#include "platform/sim/sim_builders.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace dimwell::sim {
namespace {

TEST(SimBuildersTest, CodesAreTheBytesOfTheTextZeroPaddedToTheField) {
  struct Case {
    const char* label;
    std::string text;
    size_t size;
    std::vector<uint16_t> codes;
  };
  const Case cases[] = {
      {"padded", "DEL", 5, {'D', 'E', 'L', 0, 0}},
      {"empty", "", 3, {0, 0, 0}},
      // A byte above 0x7F is a negative char on most compilers; WMI delivers it as that byte.
      {"UTF-8 bytes stay bytes", "Caf\xC3\xA9", 6, {'C', 'a', 'f', 0xC3, 0xA9, 0}},
      {"cut to the field", "DELL U2415", 4, {'D', 'E', 'L', 'L'}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Codes(c.text, c.size), c.codes) << c.label;
  // Without a size the result still fills a whole field, however short the text.
  EXPECT_EQ(Codes("SDC").size(), kCodeFieldSize);
}

TEST(SimBuildersTest, ScreensAndDesktopsNameTheSameMonitor) {
  ScreenSpec dell = ModelScreen("DEL41A8", "5&1c2d3e4f&0&UID4352");
  EXPECT_EQ(dell.manufacturer, "DEL");
  EXPECT_EQ(dell.productCode, "41A8");
  dell.friendlyName = "DELL U2415";

  const SimPanel listed = WmiListedMonitor(dell);
  EXPECT_EQ(listed.instanceName, "DISPLAY\\DEL41A8\\5&1c2d3e4f&0&UID4352_0");
  EXPECT_EQ(listed.userFriendlyName.size(), kFriendlyNameSize);
  // The array has the full field size while the length counts only the text: "DELL U2415" is 10
  // characters.
  EXPECT_EQ(listed.userFriendlyNameLength, 10);
  EXPECT_FALSE(listed.brightnessClass || listed.methodsClass);

  const SimDesktopMonitor desktop = Desktop({.handle = 0x10002,
                                             .displayNumber = 2,
                                             .model = dell.model,
                                             .instance = dell.instance,
                                             .physical = {{.handle = 0x22, .current = 70}}});
  EXPECT_EQ(desktop.adapterDevice, "\\\\.\\DISPLAY2");
  ASSERT_EQ(desktop.displayDevices.size(), 1u);
  EXPECT_EQ(desktop.displayDevices[0].deviceId,
            "\\\\?\\DISPLAY#DEL41A8#5&1c2d3e4f&0&UID4352#{e6f07b5f-ee97-4a90-b076-33f57bf4eaa7}");
  ASSERT_EQ(desktop.physical.size(), 1u);
  // The initializer gave only a handle and a current value, so 0 and 100 are the defaults.
  EXPECT_EQ(desktop.physical[0].minimum, 0u);
  EXPECT_EQ(desktop.physical[0].maximum, 100u);
}

}  // namespace
}  // namespace dimwell::sim
