// A screen that reports a brightness outside the range discovery recorded for it, through the whole
// program: the report means the screen is not at its target, so the next tick sends the target
// again; a read alone that finds such a report counts no error (only a send that its read-back
// does not confirm does), and the report is logged once per value, not once per tick.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>

#include "support/running_program.h"

namespace dimwell::test {
namespace {

using ::testing::ElementsAre;
using ::testing::EndsWith;

constexpr int kPanel = 1;
constexpr int kMonitor = 2;
constexpr const char* kReport =
    "] ERROR!  Device #1 reported brightness 17 outside its range 19 to 60";

std::vector<int32_t> WmiSent(const RunningProgram& program) {
  std::vector<int32_t> sent;
  for (const sim::WmiSetCall& call : program.sim.wmi.SetCalls())
    sent.push_back(call.brightness);
  return sent;
}

// Levels 19, 60, 60 and a current value of 17; synchronisation on, the active monitor at 0.
struct PanelBelowItsLevels {
  PanelBelowItsLevels()
      : program(Machine({{17, std::vector<int32_t>{19, 60, 60}}}, {{0, 0, 100}})) {
    AppController& controller = program.Start();
    controller.syncBox.SetChecked(true);
    program.Choose(kMonitor);
  }
  RunningProgram program;
};

TEST(ReportOutsideRangeTest, TheNextTickSendsTheTargetAndThePanelStaysActive) {
  PanelBelowItsLevels f;
  RunningProgram& program = f.program;
  ASSERT_EQ(program.Field(kPanel, "min"), 19);
  ASSERT_EQ(program.state.activeTarget, 0);

  program.Ticks(30);

  EXPECT_THAT(WmiSent(program), ElementsAre(19));
  EXPECT_EQ(program.sim.machine.panels[0].brightness, 19);
  EXPECT_TRUE(program.IsActive(kPanel));
  EXPECT_EQ(program.Field(kPanel, "errors"), 0);
  EXPECT_EQ(program.Field(kPanel, "brightness"), 19);
  EXPECT_EQ(program.state.activeKey, program.Key(kMonitor));
}

TEST(ReportOutsideRangeTest, APanelThatNeverMovesCountsEachUnconfirmedSend) {
  PanelBelowItsLevels f;
  RunningProgram& program = f.program;
  // The panel takes every command and answers every read, but its value never changes.
  program.sim.machine.panels[0].latencyMs = std::numeric_limits<uint32_t>::max();
  // Discovery has logged the start-up value already.
  const size_t discoveryLines = program.LogLinesWith("outside its range").size();

  program.Ticks(5);

  // The first tick only reads and finds the report outside the range: no error, but a send on
  // the next tick; from then on every send that the read-back does not confirm counts.
  const std::vector<int32_t> sent = WmiSent(program);
  EXPECT_EQ(sent.size(), 4u);
  EXPECT_THAT(sent, ::testing::Each(19));
  EXPECT_EQ(program.Field(kPanel, "errors"), 4);
  // Once per reported value: the line comes again only when the panel reports something else.
  std::vector<std::string> lines = program.LogLinesWith("outside its range");
  ASSERT_EQ(lines.size(), discoveryLines + 1);
  EXPECT_THAT(lines.back(), EndsWith(kReport));
  program.sim.machine.panels[0].brightness = 5;
  program.Ticks(2);
  EXPECT_EQ(program.LogLinesWith("outside its range").size(), discoveryLines + 2);

  // A panel that never confirms a send is disabled like any other failing screen, once.
  program.Ticks(20);
  EXPECT_FALSE(program.IsActive(kPanel));
  EXPECT_EQ(program.LogLinesWith("stopped responding").size(), 1u);
  EXPECT_EQ(program.state.activeKey, program.Key(kMonitor));
}

TEST(ReportOutsideRangeTest, AScreenThatStopsAnsweringIsStillDisabled) {
  PanelBelowItsLevels f;
  RunningProgram& program = f.program;
  program.Ticks(5);
  program.sim.machine.panels[0].unplugged = true;
  program.PointerTo(kOnIcon);
  program.sim.pointer.Wheel(1);

  program.Ticks(20);

  EXPECT_FALSE(program.IsActive(kPanel));
  EXPECT_EQ(program.LogLinesWith("stopped responding").size(), 1u);
}

}  // namespace
}  // namespace dimwell::test
