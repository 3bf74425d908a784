/*
 * Runs one pass with several worker threads. runParallelPass gives each worker an UpdateRun that
 * shares the options, trace and one SerialObserver but has its own updater. The workers draw
 * device indices from a Dispenser and leave each DeviceTurn in the slot of its index. After all
 * threads are joined, the calling thread alone folds the turns through countTurn in list order, so
 * run.result and run.awaitingReturn are written only there.
 */
#include "program/run/ParallelPass.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Common/JEXOptions.h"
#include "program/run/DirectDeviceUpdate.h"
#include "program/run/RunObserver.h"
#include "program/run/SerialObserver.h"

namespace run {

namespace {

// Hands out the devices in list order until they are all taken, a stop is requested, or a
// turn ended the pass.
class Dispenser {
 public:
  Dispenser(UpdateRun& run, int32_t count) : run_(run), count_(count) {}

  // The next device's index, or -1 when no other may start.
  int32_t take() {
    std::lock_guard<std::mutex> guard(mutex_);
    // Once the dispenser is closed, or every index has been handed out, every later take answers
    // -1.
    if (next_ >= count_ || closed_) return -1;
    if (run_.stopRequested()) {
      // Remembers that a stop, and not a closed dispenser, ended the handing out, so the pass
      // reports kStopped and passStopped for the devices that were never taken.
      stopped_ = true;
      closed_ = true;
      return -1;
    }
    // next_ counts the indices handed out, which is why firstNotTaken can bound the counting loop.
    return next_++;
  }
  void close() {
    std::lock_guard<std::mutex> guard(mutex_);
    closed_ = true;
  }
  // Read once the workers have ended.
  int32_t firstNotTaken() const { return next_; }
  bool stopped() const { return stopped_; }

 private:
  UpdateRun& run_;
  const int32_t count_;
  std::mutex mutex_;
  int32_t next_ = 0;
  bool closed_ = false;
  bool stopped_ = false;
};

void work(UpdateRun& run, Dispenser& dispenser, std::vector<DeviceTurn>& turns, int32_t count) {
  DirectDeviceUpdate update(run);
  for (int32_t index = dispenser.take(); index >= 0; index = dispenser.take()) {
    DeviceTurn turn;
    // kAgain runs the same index again on the same worker, as the sequential pass does by not
    // advancing i.
    do {
      turn = runDeviceTurn(run, update, index, count);
    } while (turn.kind == DeviceTurn::Kind::kAgain);
    // An unreadable or abandoned turn ends the pass when it is counted, so no further device may
    // start after it.
    if (turn.kind != DeviceTurn::Kind::kUpdateEnded && turn.kind != DeviceTurn::Kind::kSkipped) dispenser.close();
    if (turn.endRun) dispenser.close();
    // Each slot is written only by the worker that took its index; the vector was sized before the
    // threads started.
    turns[static_cast<size_t>(index)] = std::move(turn);
  }
}

}  // namespace

PassEnd runParallelPass(UpdateRun& run, int32_t workers, const UpdaterFactory& makeUpdater) {
  const int32_t count = run.options.getDevListSize();
  SerialObserver observer(run.observer);
  // Made here, on the calling thread: loading and initialising an updater is not for workers.
  std::vector<std::unique_ptr<IUpdater>> ownUpdaters;
  std::vector<UpdateRun> workerRuns;
  workerRuns.push_back(UpdateRun{run.options, run.updater, observer, run.trace});
  // Example: workers 16 with 2 devices gives 2; an empty list still gives 1 worker.
  const int32_t wanted = std::clamp(workers, 1, std::max(count, 1));
  while (static_cast<int32_t>(workerRuns.size()) < wanted) {
    // With no factory, or a null updater, the pass goes on with the workers made so far; the first
    // worker always uses run.updater.
    std::unique_ptr<IUpdater> updater = makeUpdater ? makeUpdater() : nullptr;
    if (updater == nullptr) {
      run.trace.logMessage(L"No further updater; workers=" + std::to_wstring(workerRuns.size()));
      break;
    }
    workerRuns.push_back(UpdateRun{run.options, *updater, observer, run.trace});
    ownUpdaters.push_back(std::move(updater));
  }
  run.trace.logMessage(L"Updating devices=" + std::to_wstring(count) + L" workers=" + std::to_wstring(workerRuns.size()));

  Dispenser dispenser(run, count);
  std::vector<DeviceTurn> turns(static_cast<size_t>(count));
  std::vector<std::thread> threads;
  // Each lambda refers to an element of workerRuns, which no longer grows, so the references stay
  // valid until the joins.
  for (UpdateRun& workerRun : workerRuns) threads.emplace_back([&] { work(workerRun, dispenser, turns, count); });
  for (std::thread& thread : threads) thread.join();

  // Only slots below firstNotTaken were filled. Counting stops at the first turn that ends the
  // pass.
  for (int32_t i = 0; i < dispenser.firstNotTaken(); ++i) {
    if (std::optional<PassEnd> end = countTurn(run, turns[static_cast<size_t>(i)])) return *end;
  }
  // stopBefore sets kLastDeviceFailed and reports to run.observer directly, since every worker has
  // ended by now.
  if (dispenser.stopped()) {
    stopBefore(run, dispenser.firstNotTaken(), count);
    return PassEnd::kStopped;
  }
  return PassEnd::kCompleted;
}

}  // namespace run
