#include "program/gui/WorkerThread.h"

#include <mutex>
#include <utility>
#include <vector>

namespace wizard {

namespace {

std::mutex abandonedLock;
// Never destroyed: abandoned threads may still run while the static destructors do.
std::vector<std::function<bool()>>& abandonedChecks() {
  static auto* checks = new std::vector<std::function<bool()>>;
  return *checks;
}

std::vector<std::shared_ptr<void>>& keptResources() {
  static auto* resources = new std::vector<std::shared_ptr<void>>;
  return *resources;
}

}  // namespace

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
  std::lock_guard<std::mutex> hold(abandonedLock);
  abandonedChecks().push_back([state = state_] { return !state->done; });
}

void keepForAbandonedWorkers(std::shared_ptr<void> resource) {
  std::lock_guard<std::mutex> hold(abandonedLock);
  keptResources().push_back(std::move(resource));
}

bool abandonedWorkerRunning() {
  std::lock_guard<std::mutex> hold(abandonedLock);
  for (const std::function<bool()>& stillRunning : abandonedChecks()) {
    if (stillRunning()) return true;
  }
  return false;
}

}  // namespace wizard
