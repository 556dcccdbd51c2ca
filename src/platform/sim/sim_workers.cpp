#include "platform/sim/sim_workers.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <utility>

namespace dimwell::sim {
namespace {

// The worker's state lives apart from the worker object, so that a job scheduled on the loop
// finds out that its worker has been destroyed meanwhile instead of running.
struct Lane {
  explicit Lane(SimEventLoop& loop) : loop(loop), freeAt(loop.TickCount64()) {}

  // Schedules the first waiting job at the time the worker is free.
  static void ScheduleNext(const std::shared_ptr<Lane>& lane) {
    SimEventLoop& loop = lane->loop;
    const uint64_t now = loop.TickCount64();
    const uint64_t start = std::max(now, lane->freeAt);
    lane->scheduled = true;
    loop.AtOtherThread(start - now, [weak = std::weak_ptr<Lane>(lane)] {
      const std::shared_ptr<Lane> alive = weak.lock();
      if (alive) RunNext(alive);
    });
  }

  static void RunNext(const std::shared_ptr<Lane>& lane) {
    lane->scheduled = false;
    if (lane->jobs.empty()) return;
    const std::function<void()> job = std::move(lane->jobs.front());
    lane->jobs.pop_front();
    lane->freeAt = lane->loop.RunOnWorkerClock(lane->loop.TickCount64(), job);
    if (!lane->jobs.empty()) ScheduleNext(lane);
  }

  SimEventLoop& loop;
  uint64_t freeAt;
  std::deque<std::function<void()>> jobs;
  bool scheduled = false;
};

class SimWorker final : public platform::Worker {
 public:
  explicit SimWorker(SimEventLoop& loop) : lane_(std::make_shared<Lane>(loop)) {}

  void Run(std::function<void()> job) override {
    lane_->jobs.push_back(std::move(job));
    if (!lane_->scheduled) Lane::ScheduleNext(lane_);
  }

 private:
  std::shared_ptr<Lane> lane_;
};

}  // namespace

std::unique_ptr<platform::Worker> SimWorkers::Start(std::string_view /*name*/) {
  return std::make_unique<SimWorker>(loop_);
}

}  // namespace dimwell::sim
