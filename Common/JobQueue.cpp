#include "Common/JobQueue.h"

JobQueue::JobQueue() : thread_([this] { runJobs(); }) {}

JobQueue::~JobQueue() {
  {
    std::lock_guard<std::mutex> guard(mutex_);
    ending_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void JobQueue::add(std::function<void()> job) {
  {
    std::lock_guard<std::mutex> guard(mutex_);
    pending_.push_back(std::move(job));
  }
  changed_.notify_all();
}

void JobQueue::flush() {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return pending_.empty() && !running_; });
}

void JobQueue::runJobs() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return !pending_.empty() || ending_; });
    if (pending_.empty()) return;
    std::function<void()> job = std::move(pending_.front());
    pending_.pop_front();
    running_ = true;
    lock.unlock();
    job();
    lock.lock();
    running_ = false;
    changed_.notify_all();
  }
}
