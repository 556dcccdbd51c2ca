// A laptop panel that WMI lists twice, once with its levels and once with Level null, driven by
// the wheel through the whole program: only its levels are ever proposed and sent.
#include <gtest/gtest.h>

#include <cstdlib>

#include "support/running_program.h"

namespace dimwell::test {
namespace {

const std::vector<int32_t> kPanelLevels = {10, 50, 98};

// The second entry is a copy of the first, so the two differ only in the last character of the
// instance name and in the missing levels.
sim::SimMachine PanelListedTwice(int32_t brightness) {
  sim::SimMachine machine = Machine({{brightness, kPanelLevels}});
  sim::SimPanel second = machine.panels[0];
  second.instanceName.back() = '1';  // "..._0" becomes "..._1"
  second.levels = std::nullopt;
  machine.panels.push_back(second);
  return machine;
}

struct ListedTwice {
  // The program is started before the pointer is put on the icon, so every notch that follows
  // meets a running program.
  explicit ListedTwice(int32_t brightness) : program(PanelListedTwice(brightness)) {
    program.Start();
    program.PointerTo(kOnIcon);
  }
  // One tick follows each notch, so a level is sent before the next notch arrives and none is
  // skipped in the list of sends.
  void Notch(int delta) {
    program.sim.pointer.Wheel(delta);
    program.Ticks(1);
  }
  std::vector<int32_t> WmiSent() const {
    std::vector<int32_t> sent;
    for (const sim::WmiSetCall& call : program.sim.wmi.SetCalls())
      sent.push_back(call.brightness);
    return sent;
  }

  RunningProgram program;
};

TEST(DisplayListedTwiceTest, IsOneDeviceWithTheRangeOfItsLevels) {
  ListedTwice f(10);
  ASSERT_EQ(f.program.state.Devices().Count(), 1);
  EXPECT_EQ(f.program.Field(1, "min"), 10);
  EXPECT_EQ(f.program.Field(1, "max"), 98);
  EXPECT_EQ(f.program.state.activeKey, f.program.Key(1));
}

TEST(DisplayListedTwiceTest, NotchesSendOnlyListedLevelsAndStopAtTheEnds) {
  struct Case {
    const char* label;
    int32_t start;
    int notches;  // positive: up, negative: down
    std::vector<int32_t> sent;
  };
  const Case cases[] = {
      {"down from the lowest level", 10, -2, {}},
      {"up from the highest level", 98, 2, {}},
      {"up through every level", 10, 4, {50, 98}},
      {"down through every level", 98, -4, {50, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // A new program for each case, so its recorded sends begin empty.
    ListedTwice f(c.start);
    const int delta = c.notches > 0 ? 1 : -1;
    for (int notch = 0; notch < std::abs(c.notches); ++notch)
      f.Notch(delta);
    EXPECT_EQ(f.WmiSent(), c.sent);
    // With nothing sent the panel must still be at its start. Four notches up from 10 send 50 and
    // 98; the last two find the target at the top and send nothing, so the end is 98.
    const int32_t end = c.sent.empty() ? c.start : c.sent.back();
    EXPECT_EQ(f.program.state.activeTarget, end);
    EXPECT_EQ(f.program.Field(1, "brightness"), end);
  }
}

}  // namespace
}  // namespace dimwell::test
