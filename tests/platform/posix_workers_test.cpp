// Workers on real threads: also run under ThreadSanitizer (scripts/test.sh). Nothing here asserts
// a duration; the only waits with a time limit turn a hang into a failure.
#include "platform/posix/posix_workers.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/sim/sim_event_loop.h"

namespace dimwell::posix {
namespace {

// Long enough for any machine under any sanitizer; reached only when the workers are broken.
constexpr auto kHang = std::chrono::seconds(30);

// A flag one thread waits for and another raises.
class Gate {
 public:
  void Open() {
    {
      const std::lock_guard lock(mutex_);
      open_ = true;
    }
    opened_.notify_all();
  }
  bool Wait() {
    std::unique_lock lock(mutex_);
    return opened_.wait_for(lock, kHang, [&] { return open_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable opened_;
  bool open_ = false;
};

// Opens its gate when it is destroyed: a job's capture that tells when the job was dropped.
struct OpensOnDrop {
  std::shared_ptr<Gate> gate;
  ~OpensOnDrop() { gate->Open(); }
};

// Posts a job that answers when everything posted before it on `worker` has run.
std::future<void> Drained(platform::Worker& worker) {
  auto done = std::make_shared<std::promise<void>>();
  std::future<void> future = done->get_future();
  worker.Run([done] { done->set_value(); });
  return future;
}

TEST(PosixWorkersTest, AWorkersJobsRunInTheirOrderOneAtATimeOnANamedThreadOfTheirOwn) {
  constexpr int kJobs = 2000;
  PosixWorkers workers;
  std::unique_ptr<platform::Worker> worker = workers.Start("dimwell-ddc-monitor-1");
  // Touched by the jobs alone: two jobs at once would race here (and ThreadSanitizer says so).
  std::vector<int> ran;
  std::atomic<int> running = 0;
  std::atomic<int> overlaps = 0;
  std::thread::id jobThread;
  std::string name;
  for (int job = 0; job < kJobs; ++job) {
    worker->Run([&, job] {
      if (++running > 1) ++overlaps;
      if (job == 0) {
        jobThread = std::this_thread::get_id();
        char buffer[32] = {};
        pthread_getname_np(pthread_self(), buffer, sizeof buffer);
        name = buffer;
      }
      ran.push_back(job);
      --running;
    });
  }
  ASSERT_EQ(Drained(*worker).wait_for(kHang), std::future_status::ready);

  EXPECT_NE(jobThread, std::this_thread::get_id());
  EXPECT_EQ(name, "dimwell-ddc-mon") << "Linux keeps the first 15 characters";
  EXPECT_EQ(overlaps, 0);
  ASSERT_EQ(ran.size(), static_cast<size_t>(kJobs));
  for (int job = 0; job < kJobs; ++job)
    ASSERT_EQ(ran[job], job) << "jobs ran out of order";
}

// Each job waits for the other to have begun: they can only both finish if they overlap.
TEST(PosixWorkersTest, TwoWorkersRunTheirJobsAtTheSameTime) {
  PosixWorkers workers;
  std::unique_ptr<platform::Worker> first = workers.Start("first");
  std::unique_ptr<platform::Worker> second = workers.Start("second");
  Gate firstBegun;
  Gate secondBegun;
  std::atomic<bool> firstSawSecond = false;
  std::atomic<bool> secondSawFirst = false;
  first->Run([&] {
    firstBegun.Open();
    firstSawSecond = secondBegun.Wait();
  });
  second->Run([&] {
    secondBegun.Open();
    secondSawFirst = firstBegun.Wait();
  });
  ASSERT_EQ(Drained(*first).wait_for(kHang), std::future_status::ready);
  ASSERT_EQ(Drained(*second).wait_for(kHang), std::future_status::ready);
  EXPECT_TRUE(firstSawSecond);
  EXPECT_TRUE(secondSawFirst);
}

TEST(PosixWorkersTest, OneThreadForAllRunsEveryWorkersJobsOnItInTheOrderGiven) {
  PosixWorkers workers(PosixWorkers::Threads::kOneForAll);
  std::unique_ptr<platform::Worker> first = workers.Start("demo-devices");
  std::unique_ptr<platform::Worker> second = workers.Start("unused name");
  std::vector<std::pair<int, std::thread::id>> ran;  // by the jobs alone
  for (int job = 0; job < 6; ++job) {
    platform::Worker& worker = job % 2 == 0 ? *first : *second;
    worker.Run([&ran, job] { ran.emplace_back(job, std::this_thread::get_id()); });
  }
  ASSERT_EQ(Drained(*first).wait_for(kHang), std::future_status::ready);
  ASSERT_EQ(Drained(*second).wait_for(kHang), std::future_status::ready);
  ASSERT_EQ(ran.size(), 6u);
  for (int job = 0; job < 6; ++job) {
    EXPECT_EQ(ran[job].first, job);
    EXPECT_EQ(ran[job].second, ran[0].second) << "one thread serves every worker";
  }
  EXPECT_NE(ran[0].second, std::this_thread::get_id());
}

// The queued job's capture opens the gate the running job waits for: the running job can only
// end once destruction has dropped the queued one, and the destructor must then wait for it. The
// running job takes a while after the gate, so that a destructor that does not wait returns
// before it ends; the stop wait is far longer than that while.
TEST(PosixWorkersTest, DestroyingAWorkerDropsItsQueuedJobsAndWaitsForItsRunningOne) {
  PosixWorkers workers(PosixWorkers::Threads::kOnePerWorker, /*stopWaitMs=*/60'000);
  std::unique_ptr<platform::Worker> worker = workers.Start("worker");
  auto gate = std::make_shared<Gate>();
  Gate begun;
  std::atomic<bool> runningJobEnded = false;
  std::atomic<bool> queuedJobRan = false;
  worker->Run([&, gate] {
    begun.Open();
    gate->Wait();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    runningJobEnded = true;
  });
  ASSERT_TRUE(begun.Wait());
  worker->Run([&queuedJobRan, drop = std::make_shared<OpensOnDrop>(OpensOnDrop{gate})] {
    queuedJobRan = true;
  });
  worker.reset();
  EXPECT_TRUE(runningJobEnded) << "the destructor returned before the running job ended";
  EXPECT_FALSE(queuedJobRan);
}

// With one thread for all, destroying one worker leaves the other's jobs alone.
TEST(PosixWorkersTest, DestroyingOneWorkerOfASharedThreadDropsItsJobsAlone) {
  PosixWorkers workers(PosixWorkers::Threads::kOneForAll);
  std::unique_ptr<platform::Worker> leaving = workers.Start("shared");
  std::unique_ptr<platform::Worker> staying = workers.Start("shared");
  Gate begun;
  Gate release;
  std::vector<std::string> ran;  // by the jobs alone
  staying->Run([&] {
    begun.Open();
    release.Wait();
    ran.emplace_back("staying 1");
  });
  ASSERT_TRUE(begun.Wait());
  leaving->Run([&] { ran.emplace_back("leaving"); });
  staying->Run([&] { ran.emplace_back("staying 2"); });
  // The running job is the other worker's: nothing to wait for.
  leaving.reset();
  release.Open();
  ASSERT_EQ(Drained(*staying).wait_for(kHang), std::future_status::ready);
  EXPECT_EQ(ran, (std::vector<std::string>{"staying 1", "staying 2"}));

  // A worker started after every other has gone gets a thread again.
  staying.reset();
  std::unique_ptr<platform::Worker> later = workers.Start("shared");
  EXPECT_EQ(Drained(*later).wait_for(kHang), std::future_status::ready);
}

// A job that never ends is left behind after the stop wait; the test only asks that the
// destructor returns. The job holds what it touches, so it may end after the test.
TEST(PosixWorkersTest, DestroyingAWorkerWhoseJobIsStuckReturnsAfterTheStopWait) {
  PosixWorkers workers(PosixWorkers::Threads::kOnePerWorker, /*stopWaitMs=*/20);
  std::unique_ptr<platform::Worker> worker = workers.Start("stuck");
  auto stuck = std::make_shared<Gate>();
  auto begun = std::make_shared<Gate>();
  worker->Run([stuck, begun] {
    begun->Open();
    stuck->Wait();
  });
  ASSERT_TRUE(begun->Wait());
  auto queuedRan = std::make_shared<std::atomic<bool>>(false);
  worker->Run([queuedRan] { *queuedRan = true; });
  worker.reset();
  // The stuck job may end now; its thread ends with it and never runs the dropped job.
  stuck->Open();
  EXPECT_FALSE(*queuedRan);
}

TEST(PosixWorkersTest, AJobReportsBackThroughTheLoopAndItsReportRunsOnTheLoopsThread) {
  sim::SimEventLoop loop;
  PosixWorkers workers;
  std::unique_ptr<platform::Worker> worker = workers.Start("worker");
  const std::thread::id loopThread = std::this_thread::get_id();
  int reported = 0;  // by the loop's thread alone
  bool onLoopThread = false;
  worker->Run([&] {
    const int value = 42;  // what a device answered
    loop.PostFromAnyThread([&, value] {
      reported = value;
      onLoopThread = std::this_thread::get_id() == loopThread;
    });
  });
  ASSERT_EQ(Drained(*worker).wait_for(kHang), std::future_status::ready);
  EXPECT_EQ(reported, 0) << "the report waits for the loop to take messages";
  loop.RunPending();
  EXPECT_EQ(reported, 42);
  EXPECT_TRUE(onLoopThread);
}

}  // namespace
}  // namespace dimwell::posix
