#include "platform/win32/win32_workers.h"

#include <objbase.h>
#include <process.h>
#include <windows.h>

#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/win32/last_error.h"
#include "platform/win32/system_function.h"
#include "platform/win32/unique_handle.h"
#include "platform/win32/wide_text.h"

namespace dimwell::win32 {
namespace {

// Windows 10 1607 on; older systems show no thread names.
using SetThreadDescriptionFunction = HRESULT WINAPI(HANDLE thread, PCWSTR description);

class CriticalSection {
 public:
  CriticalSection() { InitializeCriticalSection(&section_); }
  ~CriticalSection() { DeleteCriticalSection(&section_); }
  CriticalSection(const CriticalSection&) = delete;
  CriticalSection& operator=(const CriticalSection&) = delete;

  CRITICAL_SECTION* Get() { return &section_; }

 private:
  CRITICAL_SECTION section_;
};

class Locked {
 public:
  explicit Locked(CriticalSection& section) : section_(section) {
    EnterCriticalSection(section_.Get());
  }
  ~Locked() { LeaveCriticalSection(section_.Get()); }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;

 private:
  CriticalSection& section_;
};

// COM for the thread's whole life, in a single-threaded apartment: WMI's scripting objects are
// apartment-threaded, and the per-call apartment of win32_wmi.cpp asks for the same kind, so its
// CoInitialize answers S_FALSE and its CoUninitialize balances it. The worker's outgoing calls
// pump the messages COM needs while they wait; nothing is ever called into this apartment.
class ThreadApartment {
 public:
  ThreadApartment() : initialised_(SUCCEEDED(CoInitialize(nullptr))) {}
  ~ThreadApartment() {
    if (initialised_) CoUninitialize();
  }
  ThreadApartment(const ThreadApartment&) = delete;
  ThreadApartment& operator=(const ThreadApartment&) = delete;

 private:
  bool initialised_;
};

}  // namespace

// A thread and its queue; each worker that uses it has an id, so that destroying one worker drops
// and waits for that worker's jobs alone.
class WorkerLane {
 public:
  WorkerLane() { InitializeConditionVariable(&changed_); }

  static std::shared_ptr<WorkerLane> Start(std::string_view name) {
    auto lane = std::make_shared<WorkerLane>();
    lane->name_ = Widen(name);
    // The thread owns a reference of its own, handed over when it has started.
    auto* own = new std::shared_ptr<WorkerLane>(lane);
    unsigned threadId = 0;
    const uintptr_t thread = _beginthreadex(nullptr, 0, Serve, own, 0, &threadId);
    if (thread == 0) {
      delete own;
      ThrowLastError("_beginthreadex");
    }
    lane->thread_.Reset(reinterpret_cast<HANDLE>(thread));
    lane->threadId_ = threadId;
    return lane;
  }

  bool Stopped() {
    const Locked locked(section_);
    return stopping_;
  }

  uint64_t Join() {
    const Locked locked(section_);
    ++users_;
    return ++lastId_;
  }

  void Add(uint64_t id, std::function<void()> job) {
    {
      const Locked locked(section_);
      jobs_.emplace_back(id, std::move(job));
    }
    WakeAllConditionVariable(&changed_);
  }

  // Drops the queued jobs of `id` and waits for its running one until `deadline` (in
  // GetTickCount64's milliseconds); the last worker to leave stops the thread.
  void Leave(uint64_t id, ULONGLONG deadline) {
    std::vector<std::function<void()>> dropped;
    {
      const Locked locked(section_);
      for (auto it = jobs_.begin(); it != jobs_.end();) {
        if (it->first == id) {
          dropped.push_back(std::move(it->second));
          it = jobs_.erase(it);
        } else {
          ++it;
        }
      }
      if (--users_ == 0) stopping_ = true;
    }
    WakeAllConditionVariable(&changed_);
    // Dropped jobs' captures may take locks of their own: they go with the lane unlocked.
    dropped.clear();
    // A job that destroys its own worker cannot wait for itself.
    if (GetCurrentThreadId() == threadId_) return;
    const Locked locked(section_);
    while (running_ == id) {
      const ULONGLONG now = GetTickCount64();
      if (now >= deadline) break;
      SleepConditionVariableCS(&changed_, section_.Get(), static_cast<DWORD>(deadline - now));
    }
    // The thread's handle closes with the lane; a thread still running goes on without it.
  }

 private:
  static unsigned __stdcall Serve(void* parameter) {
    std::shared_ptr<WorkerLane> lane =
        std::move(*static_cast<std::shared_ptr<WorkerLane>*>(parameter));
    delete static_cast<std::shared_ptr<WorkerLane>*>(parameter);
    if (auto* describe =
            SystemFunction<SetThreadDescriptionFunction>(L"kernel32.dll", "SetThreadDescription")) {
      describe(GetCurrentThread(), lane->name_.c_str());
    }
    const ThreadApartment apartment;
    lane->RunJobs();
    return 0;
  }

  void RunJobs() {
    EnterCriticalSection(section_.Get());
    for (;;) {
      while (!stopping_ && jobs_.empty())
        SleepConditionVariableCS(&changed_, section_.Get(), INFINITE);
      if (stopping_) break;
      std::function<void()> job = std::move(jobs_.front().second);
      running_ = jobs_.front().first;
      jobs_.pop_front();
      LeaveCriticalSection(section_.Get());
      job();
      // The job's captures go before its worker hears it is done, for they may point into it.
      job = nullptr;
      EnterCriticalSection(section_.Get());
      running_ = 0;
      WakeAllConditionVariable(&changed_);
    }
    LeaveCriticalSection(section_.Get());
  }

  CriticalSection section_;
  CONDITION_VARIABLE changed_;
  std::deque<std::pair<uint64_t, std::function<void()>>> jobs_;
  uint64_t running_ = 0;  // the id of the running job's worker; ids start at 1
  uint64_t lastId_ = 0;
  int users_ = 0;
  bool stopping_ = false;
  std::wstring name_;
  UniqueKernelHandle thread_;
  DWORD threadId_ = 0;
};

namespace {

class Win32Worker final : public platform::Worker {
 public:
  Win32Worker(std::shared_ptr<WorkerLane> lane, uint32_t stopWaitMs,
              std::shared_ptr<const Win32Workers::StopBy> stopBy)
      : lane_(std::move(lane)),
        id_(lane_->Join()),
        stopWaitMs_(stopWaitMs),
        stopBy_(std::move(stopBy)) {}
  ~Win32Worker() override { lane_->Leave(id_, stopBy_->value_or(GetTickCount64() + stopWaitMs_)); }
  Win32Worker(const Win32Worker&) = delete;
  Win32Worker& operator=(const Win32Worker&) = delete;

  void Run(std::function<void()> job) override { lane_->Add(id_, std::move(job)); }

 private:
  std::shared_ptr<WorkerLane> lane_;
  uint64_t id_;
  uint32_t stopWaitMs_;
  std::shared_ptr<const Win32Workers::StopBy> stopBy_;
};

}  // namespace

Win32Workers::Win32Workers(Threads threads, uint32_t stopWaitMs)
    : threads_(threads), stopWaitMs_(stopWaitMs) {}

Win32Workers::~Win32Workers() = default;

std::unique_ptr<platform::Worker> Win32Workers::Start(std::string_view name) {
  if (threads_ == Threads::kOnePerWorker)
    return std::make_unique<Win32Worker>(WorkerLane::Start(name), stopWaitMs_, stopBy_);
  if (!shared_ || shared_->Stopped()) shared_ = WorkerLane::Start(name);
  return std::make_unique<Win32Worker>(shared_, stopWaitMs_, stopBy_);
}

void Win32Workers::BeginStop() {
  *stopBy_ = GetTickCount64() + stopWaitMs_;
}

}  // namespace dimwell::win32
