// The event loop's post from any thread, with real threads: also run under ThreadSanitizer
// (scripts/test.sh).
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/sim/sim_event_loop.h"

namespace dimwell::sim {
namespace {

TEST(CrossThreadPostTest, EveryTaskRunsOnTheLoopsThreadInTheOrderOfItsPoster) {
  constexpr int kPosters = 4;
  constexpr int kTasksEach = 2000;
  SimEventLoop loop;
  const std::thread::id loopThread = std::this_thread::get_id();
  // Touched by the tasks alone: a task run on a poster's thread would race with the others here.
  std::vector<std::vector<int>> ranByPoster(kPosters);
  int offThread = 0;
  std::atomic<int> postersDone = 0;

  std::vector<std::thread> posters;
  for (int poster = 0; poster < kPosters; ++poster) {
    posters.emplace_back([&, poster] {
      for (int task = 0; task < kTasksEach; ++task) {
        loop.PostFromAnyThread([&, poster, task] {
          if (std::this_thread::get_id() != loopThread) ++offThread;
          ranByPoster[poster].push_back(task);
        });
      }
      ++postersDone;
    });
  }
  // The loop takes its messages while the posters still post.
  while (postersDone < kPosters)
    loop.RunPending();
  for (std::thread& poster : posters)
    poster.join();
  loop.RunPending();

  EXPECT_EQ(offThread, 0);
  for (int poster = 0; poster < kPosters; ++poster) {
    SCOPED_TRACE(poster);
    ASSERT_EQ(ranByPoster[poster].size(), static_cast<size_t>(kTasksEach));
    for (int task = 0; task < kTasksEach; ++task)
      ASSERT_EQ(ranByPoster[poster][task], task) << "a poster's tasks ran out of order";
  }
}

TEST(CrossThreadPostTest, APostedTaskWaitsForTheLoopToTakeMessages) {
  SimEventLoop loop;
  bool ran = false;
  std::thread([&] { loop.PostFromAnyThread([&] { ran = true; }); }).join();
  loop.Sleep(100);
  EXPECT_FALSE(ran) << "nothing runs while the thread sleeps";
  loop.RunPending();
  EXPECT_TRUE(ran);
}

// Another thread of the program, in virtual time: it acts at its time even while the loop's
// thread sleeps, and what it posts runs when that thread next takes messages.
TEST(SimOtherThreadTest, ActsAtItsTimeInsideASleepAndItsPostWaitsForTheNextMessage) {
  SimEventLoop loop;
  const uint64_t start = loop.TickCount64();
  uint64_t actedAt = 0;
  uint64_t postRanAt = 0;
  bool idleWhileActing = true;
  loop.AtOtherThread(30, [&] {
    actedAt = loop.TickCount64();
    idleWhileActing = loop.Idle();
    loop.PostFromAnyThread([&] { postRanAt = loop.TickCount64(); });
  });
  loop.Post([&] { loop.Sleep(400); });  // a slow device call
  loop.Advance(1000);
  EXPECT_EQ(actedAt, start + 30);
  EXPECT_FALSE(idleWhileActing) << "the loop's thread was in its device call";
  EXPECT_EQ(postRanAt, start + 400) << "taken once the device call was over";
  EXPECT_EQ(loop.LongestBlockedMs(), 400u) << "the other thread takes no message for the loop";
  EXPECT_TRUE(loop.Idle());
}

}  // namespace
}  // namespace dimwell::sim
