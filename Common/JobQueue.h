#pragma once
// Jobs run one after another, in the order given, on a thread of the queue's own: for work
// that may wait (a full output pipe, a database another process holds) and that the thread
// giving it must not wait for.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

class JobQueue {
 public:
  JobQueue();
  // Runs what is left, then ends the thread.
  ~JobQueue();
  JobQueue(const JobQueue&) = delete;
  JobQueue& operator=(const JobQueue&) = delete;

  void add(std::function<void()> job);
  // Waits until every job given so far has run.
  void flush();

 private:
  void runJobs();

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::function<void()>> pending_;
  bool running_ = false;
  bool ending_ = false;
  std::thread thread_;
};
