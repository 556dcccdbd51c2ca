// A coroutine that the loop's thread runs in steps: it runs until it awaits work done elsewhere (a
// device call on a worker, a timer) and goes on when the loop delivers the result. The logic that
// waits for a device reads as one sequence while the thread takes every other message meanwhile.
//
// Contract:
//  - A Task is lazy: it begins when it is awaited or started, and it is owned by whoever holds it;
//    destroying a task that is suspended destroys its frame and every task it awaits.
//  - Awaiting a task answers its value or rethrows the error that escaped it.
//  - Start() runs a task held by its owner, which no one awaits; its body must handle its own
//    errors (the error policy's guard for such an entry: GuardedEntry).
//  - Everything runs on the loop's thread: an awaitable resumes its coroutine from there.
#pragma once

#include <algorithm>
#include <coroutine>
#include <exception>
#include <optional>
#include <utility>
#include <vector>

namespace dimwell {

template <typename T>
class Task;

namespace task_detail {

struct PromiseBase {
  std::suspend_always initial_suspend() noexcept { return {}; }
  // Hands control to the awaiting coroutine, or back to whoever resumed this one.
  struct FinalAwaiter {
    bool await_ready() noexcept { return false; }
    template <typename Promise>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<Promise> done) noexcept {
      const std::coroutine_handle<> next = done.promise().continuation;
      return next ? next : std::noop_coroutine();
    }
    void await_resume() noexcept {}
  };
  FinalAwaiter final_suspend() noexcept { return {}; }
  void unhandled_exception() { error = std::current_exception(); }
  void RethrowError() const {
    if (error) std::rethrow_exception(error);
  }

  std::coroutine_handle<> continuation;
  std::exception_ptr error;
};

template <typename T>
struct Promise : PromiseBase {
  Task<T> get_return_object();
  void return_value(T result) { value = std::move(result); }
  T TakeValue() {
    RethrowError();
    return std::move(*value);
  }
  std::optional<T> value;
};

template <>
struct Promise<void> : PromiseBase {
  Task<void> get_return_object();
  void return_void() {}
  void TakeValue() const { RethrowError(); }
};

}  // namespace task_detail

template <typename T = void>
class [[nodiscard]] Task {
 public:
  using promise_type = task_detail::Promise<T>;
  using Handle = std::coroutine_handle<promise_type>;

  Task() = default;
  explicit Task(Handle handle) : handle_(handle) {}
  Task(Task&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Task& operator=(Task&& other) noexcept {
    if (this != &other) {
      Destroy();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;
  ~Task() { Destroy(); }

  // Runs the task up to its first wait; its owner keeps it until it is done. The handle is copied
  // first: the task object itself may move while its body runs (a vector of tasks that grows).
  void Start() {
    const Handle handle = handle_;
    handle.resume();
  }
  bool Done() const { return !handle_ || handle_.done(); }
  // The value of a task that is done; rethrows its error.
  T Result() { return handle_.promise().TakeValue(); }

  bool await_ready() const noexcept { return false; }
  std::coroutine_handle<> await_suspend(std::coroutine_handle<> awaiting) noexcept {
    handle_.promise().continuation = awaiting;
    return handle_;
  }
  T await_resume() { return handle_.promise().TakeValue(); }

 private:
  void Destroy() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }

  Handle handle_;
};

namespace task_detail {

template <typename T>
Task<T> Promise<T>::get_return_object() {
  return Task<T>(std::coroutine_handle<Promise<T>>::from_promise(*this));
}

inline Task<void> Promise<void>::get_return_object() {
  return Task<void>(std::coroutine_handle<Promise<void>>::from_promise(*this));
}

}  // namespace task_detail

namespace task_detail {

struct JoinState {
  size_t remaining = 0;
  std::coroutine_handle<> parent;
  std::exception_ptr error;
};

// One task of a WhenAll: its end hands control to the waiting coroutine when it is the last.
struct JoinedTask {
  struct promise_type {
    JoinedTask get_return_object() {
      return JoinedTask(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> done) noexcept {
        JoinState& join = *done.promise().join;
        return --join.remaining == 0 ? join.parent : std::noop_coroutine();
      }
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() {
      if (!join->error) join->error = std::current_exception();
    }
    JoinState* join = nullptr;
  };

  explicit JoinedTask(std::coroutine_handle<promise_type> handle) : handle(handle) {}
  JoinedTask(JoinedTask&& other) noexcept : handle(std::exchange(other.handle, {})) {}
  JoinedTask(const JoinedTask&) = delete;
  JoinedTask& operator=(const JoinedTask&) = delete;
  JoinedTask& operator=(JoinedTask&&) = delete;
  ~JoinedTask() {
    if (handle) handle.destroy();
  }

  std::coroutine_handle<promise_type> handle;
};

inline JoinedTask RunJoined(Task<bool> task, char& result) {
  result = co_await task;
}

// Starts every task and suspends the waiting coroutine until the last has ended. The start counts
// as one more task, so that tasks which end before the last has started cannot resume the waiting
// coroutine while it is still being suspended.
struct JoinAwaiter {
  bool await_ready() const noexcept { return tasks.empty(); }
  bool await_suspend(std::coroutine_handle<> waiting) {
    join.parent = waiting;
    join.remaining = tasks.size() + 1;
    for (JoinedTask& task : tasks)
      task.handle.resume();
    return --join.remaining != 0;
  }
  void await_resume() const {
    if (join.error) std::rethrow_exception(join.error);
  }

  JoinState& join;
  std::vector<JoinedTask>& tasks;
};

}  // namespace task_detail

// Runs `tasks` at the same time (each goes on as its own waits end) and answers their values in
// their order once all have ended; rethrows the first error that escaped one of them.
inline Task<std::vector<bool>> WhenAll(std::vector<Task<bool>> tasks) {
  std::vector<char> results(tasks.size(), 0);
  task_detail::JoinState join;
  std::vector<task_detail::JoinedTask> joined;
  joined.reserve(tasks.size());
  for (size_t i = 0; i < tasks.size(); ++i) {
    joined.push_back(task_detail::RunJoined(std::move(tasks[i]), results[i]));
    joined.back().handle.promise().join = &join;
  }
  co_await task_detail::JoinAwaiter{join, joined};
  co_return std::vector<bool>(results.begin(), results.end());
}

// Tasks an owner starts and no one awaits. Each is kept until it is done, so that a task may start
// another from its own body, and the group's end destroys those still waiting.
class TaskGroup {
 public:
  void Start(Task<void> task) {
    std::erase_if(tasks_, [](const Task<void>& kept) { return kept.Done(); });
    tasks_.push_back(std::move(task));
    tasks_.back().Start();
  }
  // Destroys every task still waiting; none of them goes on.
  void Abandon() { tasks_.clear(); }
  bool Idle() const {
    return std::ranges::all_of(tasks_, [](const Task<void>& kept) { return kept.Done(); });
  }

 private:
  std::vector<Task<void>> tasks_;
};

}  // namespace dimwell
