#pragma once
// A wizard worker: a thread of its own whose exit code stays readable after it has ended.
// Stopping a worker means abandoning it (program/AbandonedWorkers.h): it runs on, detached.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

#include "program/AbandonedWorkers.h"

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

}  // namespace wizard
