// The whole program as a state machine: the input builds a random PC (panels with random level
// lists, monitors with random ranges, latencies, call times and faults) and the settings a former
// run stored, then plays wheel notches, clicks, menu choices, changed options, ticks, faults
// switched on and off, the end of the session, Restart and Exit. The first broken invariant ends
// the run, reported with the step that broke it; replaying the input plays the same run.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>

#include "soak/stress_run.h"

namespace {

// Enough steps for a device to fail its 16 times in a row a few times over, few enough that one
// input stays quick.
constexpr uint64_t kMaxSteps = 2000;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  dimwell::sim::ByteChoices choices(std::span<const uint8_t>(data, size));
  dimwell::sim::StressRun run(choices, dimwell::sim::MachineShape::Odd,
                              dimwell::sim::StepMix::Fuzz);
  while (run.ViolationCount() == 0 && !choices.Exhausted() && run.Steps() < kMaxSteps)
    run.Step();
  if (run.ViolationCount() == 0) return 0;
  for (const std::string& violation : run.Violations())
    std::fprintf(stderr, "broken invariant: %s\n", violation.c_str());
  std::abort();
}
