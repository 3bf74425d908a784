#include "program/wizard/WorkerThread.h"

#include <utility>

namespace wizard {

WorkerThread WorkerThread::start(std::function<int32_t()> body) {
  WorkerThread worker;
  worker.state_ = std::make_shared<State>();
  worker.thread_ = std::thread([state = worker.state_, body = std::move(body)] {
    state->exitCode = body();
    state->done = true;
  });
  return worker;
}

WorkerThread::~WorkerThread() { abandon(); }

WorkerThread& WorkerThread::operator=(WorkerThread&& other) noexcept {
  if (this != &other) {
    abandon();
    state_ = std::move(other.state_);
    thread_ = std::move(other.thread_);
  }
  return *this;
}

bool WorkerThread::running() const { return state_ != nullptr && !state_->done; }

int32_t WorkerThread::wait() {
  if (state_ == nullptr) return kAbandonedExitCode;
  if (thread_.joinable()) thread_.join();
  return state_->exitCode;
}

void WorkerThread::abandon() {
  if (!thread_.joinable()) return;
  if (state_->done) {
    thread_.join();
    return;
  }
  thread_.detach();
  registerAbandonedWorker([state = state_] { return !state->done; });
}

}  // namespace wizard
