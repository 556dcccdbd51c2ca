// A monitor that reports brightness values DDC/CI cannot carry (its 16 bits read as a 32-bit value
// with the top bit set), through the whole program: the values never become the target or the
// recorded brightness, and the wheel keeps working on the monitor's real range.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <algorithm>

#include "support/running_program.h"

namespace dimwell::test {
namespace {

using ::testing::Contains;
using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::EndsWith;

constexpr uint32_t kTopBit = 0x80000000;

TEST(MonitorBeyond16BitsTest, ACurrentValueBeyondTheRangeAtStartUpIsItsMaximum) {
  RunningProgram program(Machine({}, {{0, kTopBit, 100}}));
  program.Start();
  EXPECT_EQ(program.Field(1, "brightness"), 100);
  EXPECT_EQ(program.state.activeTarget, 100);

  program.PointerTo(kOnIcon);
  program.sim.pointer.Wheel(-1);
  program.Ticks(1);

  EXPECT_THAT(program.DdcSent(), ElementsAre("95 to #1"));
  EXPECT_EQ(program.Field(1, "brightness"), 95);
}

TEST(MonitorBeyond16BitsTest, AReadBackBeyondTheRangeIsNeverAdopted) {
  RunningProgram program(Machine({}, {{0, 50, 100}}));
  program.Start();
  sim::SimPhysicalMonitor& monitor = program.PhysicalMonitor(1);
  // The monitor acknowledges every value and answers every read with garbage.
  monitor.ignoreSet = true;
  monitor.current = kTopBit;

  program.PointerTo(kOnIcon);
  program.sim.pointer.Wheel(-1);
  program.Ticks(3);

  // Sent again every tick; each send that its read-back does not confirm counts, and the report
  // is logged once, not once per tick.
  EXPECT_THAT(program.DdcSent(), Each("45 to #1"));
  EXPECT_EQ(program.DdcSent().size(), 3u);
  EXPECT_EQ(program.Field(1, "brightness"), 50);
  EXPECT_EQ(program.Field(1, "errors"), 3);
  EXPECT_EQ(program.state.activeTarget, 45);
  const std::vector<std::string> reports = program.LogLinesWith("outside its range");
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_THAT(reports[0], EndsWith("] ERROR!  Device #1 reported brightness 2147483648 outside its "
                                   "range 0 to 100"));
}

}  // namespace
}  // namespace dimwell::test
