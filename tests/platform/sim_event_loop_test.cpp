/*
 * Pins how the virtual-time loop measures the longest time its thread goes without taking a
 * message: sleeps in a row add up, and ProcessMessages, a timer's callback or a posted task begins
 * a new stretch.
 */
#include "platform/sim/sim_event_loop.h"

#include <gtest/gtest.h>

namespace dimwell::sim {
namespace {

TEST(SimEventLoopTest, TheLongestBlockedStretchEndsWhenTheThreadTakesAMessage) {
  SimEventLoop loop;
  loop.Sleep(50);
  loop.Sleep(40);
  EXPECT_EQ(loop.LongestBlockedMs(), 90u) << "sleeps without a message between them add up";

  loop.ProcessMessages();
  loop.Sleep(30);
  EXPECT_EQ(loop.LongestBlockedMs(), 90u);

  // A timer's callback is a message taken; what it sleeps is a stretch of its own.
  loop.SetTimer(10, [&] { loop.Sleep(200); });
  // Were the two callbacks one stretch, the result would be 220.
  loop.SetTimer(20, [&] { loop.Sleep(20); });
  loop.Advance(1000);
  EXPECT_EQ(loop.LongestBlockedMs(), 200u) << "idle time in the loop blocks nothing";

  loop.ResetLongestBlocked();
  EXPECT_EQ(loop.LongestBlockedMs(), 0u);
  loop.Post([&] { loop.Sleep(60); });
  loop.Post([&] { loop.Sleep(70); });
  loop.RunPending();
  EXPECT_EQ(loop.LongestBlockedMs(), 70u) << "each posted task is a message of its own";
  // The total, 470 ms, survives the reset of the longest stretch.
  EXPECT_EQ(loop.SleptMs(), 50u + 40 + 30 + 200 + 20 + 60 + 70);
}

}  // namespace
}  // namespace dimwell::sim
