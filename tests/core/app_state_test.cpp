#include "core/app_state.h"

#include <gtest/gtest.h>

namespace dimwell {
namespace {

// The program only ever sets 0, 1 and 2, but the gates are ranges: 0 or below closes, above 1
// runs.
TEST(AppStateTest, RunStateGatesSplitTheRangeAtStartingAndClosing) {
  struct Case {
    int runState;
    bool starting, running, closing;
  };
  const Case cases[] = {
      {-1, false, false, true},
      {kRunClosing, false, false, true},
      {kRunStarting, true, false, false},
      {kRunRunning, false, true, false},
      {kRunRunning + 1, false, true, false},
  };
  for (const Case& c : cases) {
    AppState state;
    state.runState = c.runState;
    EXPECT_EQ(state.IsStarting(), c.starting) << c.runState;
    EXPECT_EQ(state.IsRunning(), c.running) << c.runState;
    EXPECT_EQ(state.IsClosing(), c.closing) << c.runState;
  }
}

}  // namespace
}  // namespace dimwell
