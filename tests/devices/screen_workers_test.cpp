// The screens' workers on real threads, as the programs run them: also run under ThreadSanitizer
// (scripts/test.sh). Nothing here asserts a duration; the only waits with a time limit turn a hang
// into a failure.
#include "devices/screen_workers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/posix/posix_workers.h"
#include "platform/sim/sim_platform.h"

namespace dimwell {
namespace {

using ::testing::ElementsAre;

constexpr auto kHang = std::chrono::seconds(30);

// Threads that wait until `count` of them have arrived.
class Meeting {
 public:
  explicit Meeting(int count) : count_(count) {}
  bool Arrive() {
    std::unique_lock lock(mutex_);
    if (--count_ <= 0) all_.notify_all();
    return all_.wait_for(lock, kHang, [&] { return count_ <= 0; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable all_;
  int count_;
};

// A screen that logs each call, as the real ones log their failures, and notes where it ran.
class LoggingScreen final : public Screen {
 public:
  LoggingScreen(ServiceLog& log, std::string name, std::string lane = {})
      : log_(log), name_(std::move(name)), lane_(std::move(lane)) {}

  ScreenKind Kind() const override { return ScreenKind::ExternalMonitor; }
  bool Write(int32_t value) override {
    Enter();
    log_.Write("] ", name_, " set to ", value);
    value_ = value;
    const bool met = meeting == nullptr || meeting->Arrive();
    Leave();
    return met;
  }
  bool Read(const Judge& judge) override {
    ranOn = std::this_thread::get_id();
    if (!quietReads) log_.Write("] ", name_, " read");
    FixedReading reading(value_);
    return judge(reading);
  }
  std::string_view WorkerLane() const override { return lane_; }

  ~LoggingScreen() override {
    if (onDestroy) onDestroy();
  }

  std::thread::id ranOn;
  std::function<void()> onDestroy;
  std::atomic<bool> entered{false};
  bool quietReads = false;  // reads log nothing, as a screen's read that succeeds
  Meeting* meeting = nullptr;
  // Calls of the screens of one lane at the same time, and the most seen.
  std::atomic<int>* inCall = nullptr;
  std::atomic<int>* mostInCall = nullptr;

 private:
  void Enter() {
    ranOn = std::this_thread::get_id();
    entered = true;
    if (inCall == nullptr) return;
    const int now = ++*inCall;
    int most = *mostInCall;
    while (now > most && !mostInCall->compare_exchange_weak(most, now)) {
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  void Leave() {
    if (inCall != nullptr) --*inCall;
  }

  ServiceLog& log_;
  std::string name_;
  std::string lane_;
  int32_t value_ = 0;
};

struct RealWorkers {
  RealWorkers() { state.store = std::make_unique<Assoc>(); }

  LoggingScreen& Add(const std::string& key, const std::string& lane = {}) {
    auto screen = std::make_unique<LoggingScreen>(log, key, lane);
    LoggingScreen& added = *screen;
    screens.emplace(key, std::move(screen));
    return added;
  }

  // Takes the loop's messages until `done` holds.
  template <typename Done>
  bool RunUntil(Done done) {
    const auto give_up = std::chrono::steady_clock::now() + kHang;
    while (!done()) {
      if (std::chrono::steady_clock::now() > give_up) return false;
      sim.loop.RunPending();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    for (const std::string& entry : log.Entries())
      lines.push_back(entry.substr(entry.find(']')));
    return lines;
  }

  sim::SimPlatform sim;
  posix::PosixWorkers threads;
  const platform::Platform seams{sim.loop,        sim.system, sim.locale,     sim.crypto,
                                 sim.shell,       sim.tray,   &sim.mouseHook, sim.text,
                                 sim.colorDialog, threads,    nullptr};
  AppState state;
  ServiceLog log{sim.system};
  Context ctx{state, log, seams};
  ScreensByKey screens;
  ScreenWorkers workers{ctx, screens};
};

Task<ScreenOutcome> SetAndRead(ScreenWorkers& workers, std::string key, int32_t value) {
  co_return co_await workers.Call(
      key, {.send = value, .read = true, .expected = value, .range = {.min = 0, .max = 100}});
}

TEST(ScreenWorkersTest, ACallRunsOnAWorkerAndItsLinesReachTheLogOnTheLoopsThreadInOrder) {
  RealWorkers f;
  LoggingScreen& screen = f.Add("one");
  Task<ScreenOutcome> call = SetAndRead(f.workers, "one", 40);

  call.Start();
  EXPECT_TRUE(f.log.Entries().empty()) << "the call is on its worker, its lines with it";
  ASSERT_TRUE(f.RunUntil([&] { return call.Done(); }));

  const ScreenOutcome outcome = call.Result();
  EXPECT_TRUE(outcome.accepted);
  EXPECT_TRUE(outcome.read);
  EXPECT_EQ(outcome.reported, 40);
  EXPECT_NE(screen.ranOn, std::this_thread::get_id());
  EXPECT_THAT(f.Lines(), ElementsAre("] one set to 40", "] one read"));
}

TEST(ScreenWorkersTest, ScreensOfTheirOwnWorkAtTheSameTimeAndThoseOfALaneOneAfterAnother) {
  RealWorkers f;
  Meeting both(2);
  LoggingScreen& left = f.Add("left");
  LoggingScreen& right = f.Add("right");
  left.meeting = right.meeting = &both;
  std::atomic<int> inCall{0};
  std::atomic<int> mostInCall{0};
  for (const char* key : {"bus-a", "bus-b", "bus-c"}) {
    LoggingScreen& shared = f.Add(key, "bus");
    shared.inCall = &inCall;
    shared.mostInCall = &mostInCall;
  }
  std::vector<Task<bool>> calls;
  const auto accepted = [&f](std::string key) -> Task<bool> {
    co_return (co_await SetAndRead(f.workers, std::move(key), 50)).accepted;
  };
  for (const char* key : {"left", "right", "bus-a", "bus-b", "bus-c"})
    calls.push_back(accepted(key));
  Task<std::vector<bool>> all = WhenAll(std::move(calls));

  all.Start();
  ASSERT_TRUE(f.RunUntil([&] { return all.Done(); }));

  // Each of the two met the other inside its call: they ran at once.
  EXPECT_THAT(all.Result(), ElementsAre(true, true, true, true, true));
  EXPECT_EQ(mostInCall, 1) << "two screens of one lane were called at the same time";
  EXPECT_NE(left.ranOn, right.ranOn);
}

TEST(ScreenWorkersTest, AQuietReadReachesTheLoopOnlyWithNewsAndNeverTwiceAtOnce) {
  RealWorkers f;
  LoggingScreen& screen = f.Add("one");
  screen.quietReads = true;
  std::vector<int64_t> news;
  std::thread::id newsOn;
  const auto read = [&](std::optional<int64_t> known) {
    return f.workers.ReadQuietly("one", {.min = 0, .max = 100}, known, "Quiet read",
                                 [&](const ScreenOutcome& outcome) {
                                   newsOn = std::this_thread::get_id();
                                   news.push_back(outcome.reported);
                                 });
  };

  // The screen holds 0: a read that knows it brings no news, one that does not know it does.
  ASSERT_TRUE(read(0));
  ASSERT_TRUE(f.RunUntil([&] { return read(std::nullopt); })) << "the first read never ended";
  ASSERT_TRUE(f.RunUntil([&] { return !news.empty(); }));

  EXPECT_THAT(news, ElementsAre(0));
  EXPECT_EQ(newsOn, std::this_thread::get_id());
  EXPECT_NE(screen.ranOn, std::this_thread::get_id());
  EXPECT_TRUE(f.log.Entries().empty());
}

TEST(ScreenWorkersTest, ARetiredScreenGoesOnItsWorkerAfterTheCallsMadeOnIt) {
  RealWorkers f;
  Meeting release(2);
  LoggingScreen& screen = f.Add("leaving");
  screen.meeting = &release;
  std::atomic<bool> destroyed{false};
  std::thread::id destroyedOn;
  screen.onDestroy = [&] {
    destroyedOn = std::this_thread::get_id();
    destroyed = true;
  };
  Task<ScreenOutcome> call = SetAndRead(f.workers, "leaving", 30);
  call.Start();

  // The screen leaves the program while its call waits on the device.
  f.workers.Retire("leaving", std::move(f.screens.find("leaving")->second));
  f.screens.erase("leaving");
  EXPECT_FALSE(destroyed) << "freed under its running call";
  release.Arrive();
  ASSERT_TRUE(f.RunUntil([&] { return call.Done() && destroyed; }));

  EXPECT_TRUE(call.Result().accepted);
  EXPECT_NE(destroyedOn, std::this_thread::get_id());
  // A job on the lane after it runs on the same worker, and its lines come back.
  std::vector<std::string> lines;
  f.workers.RunOnLane(
      "leaving", [&] { f.log.Write("] after the screen"); }, "Lane job",
      [&](std::vector<std::string> kept, std::exception_ptr) { lines = std::move(kept); });
  ASSERT_TRUE(f.RunUntil([&] { return !lines.empty(); }));
  EXPECT_THAT(lines, ElementsAre(::testing::HasSubstr("] after the screen")));
}

TEST(ScreenWorkersTest, AnOutcomeForACoroutineGoneOrAfterStopResumesNothing) {
  for (const bool stop : {false, true}) {
    SCOPED_TRACE(stop ? "the workers stopped" : "the coroutine destroyed");
    RealWorkers f;
    Meeting release(2);
    LoggingScreen& screen = f.Add("slow");
    screen.meeting = &release;
    bool resumed = false;
    const auto marked = [&]() -> Task<void> {
      co_await SetAndRead(f.workers, "slow", 10);
      resumed = true;
    };
    auto call = std::make_unique<Task<void>>(marked());
    call->Start();
    // The call is in progress on its worker, not merely queued (a queued one Stop drops).
    const auto give_up = std::chrono::steady_clock::now() + kHang;
    while (!screen.entered && std::chrono::steady_clock::now() < give_up)
      std::this_thread::yield();
    ASSERT_TRUE(screen.entered);
    if (stop) {
      // Stop waits for the call in progress: it ends once the screen is released.
      std::thread releaser([&] { release.Arrive(); });
      f.workers.Stop();
      releaser.join();
    } else {
      call.reset();
      release.Arrive();
    }
    // Whatever the worker posted has arrived by now, or never will.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    f.sim.loop.RunPending();
    EXPECT_FALSE(resumed);
    EXPECT_TRUE(f.log.Entries().empty()) << "a call no one waits for leaves no line";
  }
}

}  // namespace
}  // namespace dimwell
