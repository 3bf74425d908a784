#pragma once
// A wizard worker: a thread of its own whose exit code stays readable after it has ended.
// Stopping a worker means abandoning it: it runs on, detached, and everything it uses must stay
// alive until the process ends. The program asks abandonedWorkerRunning() before it releases
// anything at its end, and ends at once while one still runs.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

namespace wizard {

class WorkerThread {
 public:
  WorkerThread() = default;
  // A worker still held when this goes is abandoned.
  ~WorkerThread();
  WorkerThread(WorkerThread&& other) noexcept = default;
  WorkerThread& operator=(WorkerThread&& other) noexcept;
  WorkerThread(const WorkerThread&) = delete;
  WorkerThread& operator=(const WorkerThread&) = delete;

  // Runs body on a new thread; its result becomes the exit code.
  static WorkerThread start(std::function<int32_t()> body);

  bool started() const { return state_ != nullptr; }
  bool running() const;
  // Waits for the end and gives the exit code (kAbandonedExitCode when nothing was started).
  int32_t wait();
  // Lets the thread run on without waiting for it; it counts as abandoned until it ends.
  void abandon();

  static constexpr int32_t kAbandonedExitCode = -1;

 private:
  struct State {
    std::atomic<bool> done{false};
    std::atomic<int32_t> exitCode{kAbandonedExitCode};
  };
  std::shared_ptr<State> state_;
  std::thread thread_;
};

// True while a worker that was abandoned has not ended.
bool abandonedWorkerRunning();

// Keeps what an abandoned worker may still use (never released) until the process ends.
void keepForAbandonedWorkers(std::shared_ptr<void> resource);

}  // namespace wizard
