// A short fault soak: the whole program on random PCs whose devices fail, recover, lag and vanish
// at random, a few thousand brightness ticks each, on virtual time. The long form runs in the
// benchmark program.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>

#include "soak/stress_run.h"

namespace dimwell::test {
namespace {

constexpr uint64_t kSoakTicks = 3000;
// A run that ticks so rarely has gone wrong in its own way; it must not spin forever. The loop
// sleeps whenever everything is confirmed, so many steps pass without a tick.
constexpr uint64_t kMaxSteps = 60 * kSoakTicks;
// What one screen may hold in the tree: its record's fields, its level subtree and its levels.
constexpr size_t kRecordFields = 13;
constexpr size_t kMaxLevelsPerScreen = 12;
// Root, "devices", "lang" and the five menu words.
constexpr size_t kFixedNodes = 8;
// The timer of the brightness loop, the icon's check for the pointer leaving and the retry of the
// screens a run of failures disabled.
constexpr size_t kProgramTimers = 3;
// Settings, Restart, Exit and the separator.
constexpr size_t kFixedMenuItems = 4;

size_t Screens(const sim::SimMachine& machine) {
  size_t screens = machine.panels.size();
  for (const sim::SimDesktopMonitor& desktop : machine.desktop)
    screens += desktop.physical.size();
  return screens;
}

class StressSoakTest : public ::testing::TestWithParam<uint64_t> {};

TEST_P(StressSoakTest, InvariantsHoldAndMemoryOtherThanTheLogStaysFlat) {
  sim::SeededChoices choices(GetParam());
  sim::StressRun run(choices, sim::MachineShape::Ordinary, sim::StepMix::Soak);
  const size_t screens = Screens(run.Sim().machine);
  // Flat: bounded by the PC, whatever the length of the run. Only the log may grow with time.
  const size_t maxNodes = kFixedNodes + screens * (1 + kRecordFields + kMaxLevelsPerScreen);
  const size_t maxMenuItems = kFixedMenuItems + screens;

  while (run.Ticks() < kSoakTicks && run.Steps() < kMaxSteps) {
    run.Step();
    const sim::Footprint footprint = run.Measure();
    ASSERT_LE(footprint.storeNodes, maxNodes) << "at step " << run.Steps();
    ASSERT_LE(footprint.menuItems, maxMenuItems) << "at step " << run.Steps();
    ASSERT_LE(footprint.pendingTimers, kProgramTimers) << "at step " << run.Steps();
  }

  EXPECT_GE(run.Ticks(), kSoakTicks);
  EXPECT_EQ(run.ViolationCount(), 0u) << ::testing::PrintToString(run.Violations());
}

INSTANTIATE_TEST_SUITE_P(Seeds, StressSoakTest, ::testing::Values(1, 2, 3, 4, 5, 6, 7, 8));

}  // namespace
}  // namespace dimwell::test
