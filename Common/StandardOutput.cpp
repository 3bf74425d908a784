#include "Common/StandardOutput.h"

#include <atomic>
#include <cstdio>

namespace {

std::atomic<StandardOutputQueue*> activeQueue{nullptr};

void writeNow(const std::string& bytes) {
  // A closed or full output must never stop an update half-way: failures are ignored.
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  std::fflush(stdout);
}

}  // namespace

StandardOutputQueue::StandardOutputQueue() { activeQueue.store(this); }

StandardOutputQueue::~StandardOutputQueue() { activeQueue.store(nullptr); }

void StandardOutputQueue::write(std::string bytes) {
  writes_.add([bytes = std::move(bytes)] { writeNow(bytes); });
}

void writeStandardOutput(const std::string& bytes) {
  if (StandardOutputQueue* queue = activeQueue.load()) {
    queue->write(bytes);
  } else {
    writeNow(bytes);
  }
}
