#include "platform/posix/posix_workers.h"

#include <pthread.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace dimwell::posix {
namespace {

// Linux keeps 15 characters of a thread's name and refuses a longer one outright.
constexpr size_t kMaxThreadName = 15;

}  // namespace

// A thread and its queue; each worker that uses it has an id, so that destroying one worker drops
// and waits for that worker's jobs alone.
class WorkerLane {
 public:
  static std::shared_ptr<WorkerLane> Start(std::string_view name) {
    auto lane = std::make_shared<WorkerLane>();
    lane->thread_ = std::thread(Serve, lane, std::string(name.substr(0, kMaxThreadName)));
    return lane;
  }

  // Whether the last worker has left, so that the thread is gone or going.
  bool Stopped() {
    const std::lock_guard lock(mutex_);
    return stopping_;
  }

  uint64_t Join() {
    const std::lock_guard lock(mutex_);
    ++users_;
    return ++lastId_;
  }

  void Add(uint64_t id, std::function<void()> job) {
    {
      const std::lock_guard lock(mutex_);
      jobs_.emplace_back(id, std::move(job));
    }
    changed_.notify_all();
  }

  // Drops the queued jobs of `id` and waits up to `waitMs` for its running one; the last worker
  // to leave stops the thread.
  void Leave(uint64_t id, std::chrono::steady_clock::time_point deadline) {
    std::vector<std::function<void()>> dropped;
    bool last = false;
    bool finished = false;
    {
      std::unique_lock lock(mutex_);
      for (auto it = jobs_.begin(); it != jobs_.end();) {
        if (it->first == id) {
          dropped.push_back(std::move(it->second));
          it = jobs_.erase(it);
        } else {
          ++it;
        }
      }
      last = --users_ == 0;
      stopping_ = last;
      changed_.notify_all();
      // Dropped jobs' captures may take locks of their own: they go with the lane unlocked.
      lock.unlock();
      dropped.clear();
      // A job that destroys its own worker cannot wait for itself.
      if (thread_.get_id() == std::this_thread::get_id()) {
        if (last) thread_.detach();
        return;
      }
      lock.lock();
      finished = changed_.wait_until(lock, deadline, [&] { return running_ != id; });
    }
    if (!last) return;
    if (finished) {
      thread_.join();
    } else {
      thread_.detach();
    }
  }

 private:
  static void Serve(std::shared_ptr<WorkerLane> lane, std::string name) {
    pthread_setname_np(pthread_self(), name.c_str());
    lane->RunJobs();
  }

  void RunJobs() {
    std::unique_lock lock(mutex_);
    for (;;) {
      changed_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
      if (stopping_) return;
      auto [id, job] = std::move(jobs_.front());
      jobs_.pop_front();
      running_ = id;
      lock.unlock();
      job();
      // The job's captures go before its worker hears it is done, for they may point into it.
      job = nullptr;
      lock.lock();
      running_ = 0;
      changed_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::pair<uint64_t, std::function<void()>>> jobs_;
  uint64_t running_ = 0;  // the id of the running job's worker; ids start at 1
  uint64_t lastId_ = 0;
  int users_ = 0;
  bool stopping_ = false;
  // Joined or detached by the last worker to leave, on its own thread.
  std::thread thread_;
};

namespace {

class PosixWorker final : public platform::Worker {
 public:
  PosixWorker(std::shared_ptr<WorkerLane> lane, uint32_t stopWaitMs,
              std::shared_ptr<const PosixWorkers::StopBy> stopBy)
      : lane_(std::move(lane)),
        id_(lane_->Join()),
        stopWaitMs_(stopWaitMs),
        stopBy_(std::move(stopBy)) {}
  ~PosixWorker() override {
    lane_->Leave(id_, stopBy_->value_or(std::chrono::steady_clock::now() +
                                        std::chrono::milliseconds(stopWaitMs_)));
  }
  PosixWorker(const PosixWorker&) = delete;
  PosixWorker& operator=(const PosixWorker&) = delete;

  void Run(std::function<void()> job) override { lane_->Add(id_, std::move(job)); }

 private:
  std::shared_ptr<WorkerLane> lane_;
  uint64_t id_;
  uint32_t stopWaitMs_;
  std::shared_ptr<const PosixWorkers::StopBy> stopBy_;
};

}  // namespace

PosixWorkers::PosixWorkers(Threads threads, uint32_t stopWaitMs)
    : threads_(threads), stopWaitMs_(stopWaitMs) {}

PosixWorkers::~PosixWorkers() = default;

std::unique_ptr<platform::Worker> PosixWorkers::Start(std::string_view name) {
  if (threads_ == Threads::kOnePerWorker)
    return std::make_unique<PosixWorker>(WorkerLane::Start(name), stopWaitMs_, stopBy_);
  if (!shared_ || shared_->Stopped()) shared_ = WorkerLane::Start(name);
  return std::make_unique<PosixWorker>(shared_, stopWaitMs_, stopBy_);
}

void PosixWorkers::BeginStop() {
  *stopBy_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(stopWaitMs_);
}

}  // namespace dimwell::posix
