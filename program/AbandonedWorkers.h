#pragma once
// Workers that a mode let go of: stopping a thread here means abandoning it, so it runs on and
// everything it uses must stay alive until the process ends. The program asks
// abandonedWorkerRunning() before it releases anything at its end, and ends at once while one
// still runs.
#include <functional>
#include <memory>

// Counts a worker as abandoned until `stillRunning` says it has ended.
void registerAbandonedWorker(std::function<bool()> stillRunning);

// True while a worker that was abandoned has not ended.
bool abandonedWorkerRunning();

// Keeps what an abandoned worker may still use (never released) until the process ends.
void keepForAbandonedWorkers(std::shared_ptr<void> resource);
