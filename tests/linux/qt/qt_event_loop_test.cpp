// The event loop's rules on Qt: callbacks run only inside ProcessMessages and Run, timers fire once
// and never early, posted tasks keep their order, Quit ends Run even when it came first.
#include "platform/linux/qt/qt_event_loop.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace dimwell::linux_qt {
namespace {

// Long enough for a timer of 1 ms to be due on any machine, however loaded.
constexpr uint32_t kPastDueMs = 30;

TEST(QtEventLoopTest, TimerFiresOnceAndOnlyInsideProcessMessages) {
  QtEventLoop loop;
  std::vector<uint64_t> firedAt;
  const uint64_t setAt = loop.TickCount64();
  loop.SetTimer(1, [&] { firedAt.push_back(loop.TickCount64()); });
  loop.Sleep(kPastDueMs);
  EXPECT_TRUE(firedAt.empty()) << "Sleep lets no callback run";
  loop.ProcessMessages();
  ASSERT_EQ(firedAt.size(), 1u);
  EXPECT_GE(firedAt[0], setAt + 1) << "never before its time";
  loop.Sleep(kPastDueMs);
  loop.ProcessMessages();
  EXPECT_EQ(firedAt.size(), 1u) << "one-shot";
}

TEST(QtEventLoopTest, SleepLastsAtLeastItsTime) {
  QtEventLoop loop;
  const uint64_t before = loop.TickCount64();
  loop.Sleep(kPastDueMs);
  EXPECT_GE(loop.TickCount64(), before + kPastDueMs);
}

TEST(QtEventLoopTest, KilledTimerNeverFiresAndUnknownKillsAreHarmless) {
  QtEventLoop loop;
  int fired = 0;
  const platform::TimerId killed = loop.SetTimer(1, [&] { ++fired; });
  const platform::TimerId kept = loop.SetTimer(1, [&] { fired += 10; });
  EXPECT_NE(killed, kept);
  loop.KillTimer(killed);
  loop.KillTimer(killed);
  loop.KillTimer(12345);
  loop.Sleep(kPastDueMs);
  loop.ProcessMessages();
  EXPECT_EQ(fired, 10);
  loop.KillTimer(kept);  // already fired
}

TEST(QtEventLoopTest, TimerCallbackMayArmTheNextOne) {
  QtEventLoop loop;
  int ticks = 0;
  std::function<void()> tick = [&] {
    if (++ticks < 3) loop.SetTimer(1, tick);
  };
  loop.SetTimer(1, tick);
  for (int round = 0; round < 3; ++round) {
    loop.Sleep(kPastDueMs);
    loop.ProcessMessages();
  }
  EXPECT_EQ(ticks, 3);
}

TEST(QtEventLoopTest, PostedTasksRunInOrderAtTheNextProcessMessages) {
  QtEventLoop loop;
  std::string order;
  loop.Post([&] { order += 'a'; });
  loop.Post([&] { order += 'b'; });
  loop.Post([&] {
    order += 'c';
    loop.Post([&] { order += 'd'; });
  });
  EXPECT_EQ(order, "");
  loop.ProcessMessages();
  loop.ProcessMessages();
  EXPECT_EQ(order, "abcd");
}

TEST(QtEventLoopTest, TasksFromOtherThreadsRunOnTheLoopsThreadInTheOrderOfTheirPoster) {
  constexpr int kPosters = 4;
  constexpr int kTasksEach = 500;
  QtEventLoop loop;
  const std::thread::id loopThread = std::this_thread::get_id();
  // Touched by the tasks alone, on the loop's thread.
  std::vector<std::vector<int>> ranByPoster(kPosters);
  int offThread = 0;
  std::vector<std::thread> posters;
  for (int poster = 0; poster < kPosters; ++poster) {
    posters.emplace_back([&, poster] {
      for (int task = 0; task < kTasksEach; ++task) {
        loop.PostFromAnyThread([&, poster, task] {
          if (std::this_thread::get_id() != loopThread) ++offThread;
          ranByPoster[poster].push_back(task);
        });
      }
    });
  }
  for (std::thread& poster : posters)
    poster.join();
  EXPECT_TRUE(ranByPoster[0].empty()) << "nothing runs before the loop takes its messages";
  loop.ProcessMessages();

  EXPECT_EQ(offThread, 0);
  for (int poster = 0; poster < kPosters; ++poster) {
    SCOPED_TRACE(poster);
    ASSERT_EQ(ranByPoster[poster].size(), static_cast<size_t>(kTasksEach));
    for (int task = 0; task < kTasksEach; ++task)
      ASSERT_EQ(ranByPoster[poster][task], task) << "a poster's tasks ran out of order";
  }
}

TEST(QtEventLoopTest, RunDispatchesUntilQuit) {
  QtEventLoop loop;
  bool outsideQuit = false;
  loop.SetOnOutsideQuit([&] { outsideQuit = true; });
  std::string seen;
  loop.Post([&] { seen += "posted "; });
  loop.SetTimer(1, [&] {
    seen += "timer";
    loop.Quit();
  });
  loop.Run();
  EXPECT_EQ(seen, "posted timer");
  EXPECT_FALSE(outsideQuit) << "the program's own Quit";
}

// Once the application has quit, no event loop of the process runs again: the test runs in a
// process of its own.
TEST(QtEventLoopDeathTest, QuitOfTheApplicationEndsRunAndTellsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        QtEventLoop loop;
        bool told = false;
        loop.SetOnOutsideQuit([&] { told = true; });
        // As the session manager does at the end of the session.
        loop.Post([] { QCoreApplication::quit(); });
        loop.Run();
        std::exit(told ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

TEST(QtEventLoopTest, QuitBeforeRunEndsTheNextRunAtOnce) {
  QtEventLoop loop;
  // As when Exit is chosen while a handler waits in ProcessMessages before the loop runs.
  loop.Post([&] { loop.Quit(); });
  loop.ProcessMessages();
  bool late = false;
  loop.SetTimer(1, [&] { late = true; });
  loop.Run();
  EXPECT_FALSE(late) << "Run returned on the earlier Quit without dispatching";
}

TEST(QtEventLoopTest, QuitInsideNestedProcessMessagesEndsRun) {
  QtEventLoop loop;
  loop.Post([&] {
    loop.Post([&] { loop.Quit(); });
    loop.ProcessMessages();  // a handler that takes the waiting messages itself
  });
  loop.Run();
  SUCCEED() << "Run returned";
}

TEST(QtEventLoopTest, ErrorOfOneCallbackLeavesTheOthersRunning) {
  QtEventLoop loop;
  bool taskRan = false;
  bool timerRan = false;
  loop.Post([] { throw std::runtime_error("task failed"); });
  loop.Post([&] { taskRan = true; });
  loop.SetTimer(1, [] { throw std::runtime_error("timer failed"); });
  loop.SetTimer(2, [&] { timerRan = true; });
  loop.Sleep(kPastDueMs);
  loop.ProcessMessages();
  loop.ProcessMessages();
  EXPECT_TRUE(taskRan);
  EXPECT_TRUE(timerRan);
}

}  // namespace
}  // namespace dimwell::linux_qt
