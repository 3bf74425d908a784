#pragma once
// The standard output of a run that updates devices. A reader that is slow or gone (a full pipe,
// a terminal held with Ctrl-S) must never hold up an update: while a StandardOutputQueue exists,
// writeStandardOutput hands the bytes to the queue, whose thread writes them in order; without
// one the caller writes them itself. Either way each write is flushed, so that a script sees
// every line as it happens.
#include <string>

#include "Common/JobQueue.h"

class StandardOutputQueue {
 public:
  // One queue at a time per module; it takes over writeStandardOutput until it ends, and then
  // writes what is left, waiting for the reader as long as it takes.
  StandardOutputQueue();
  ~StandardOutputQueue();
  StandardOutputQueue(const StandardOutputQueue&) = delete;
  StandardOutputQueue& operator=(const StandardOutputQueue&) = delete;

  void write(std::string bytes);
  // Waits until every byte given so far is written.
  void flush() { writes_.flush(); }

 private:
  JobQueue writes_;
};

void writeStandardOutput(const std::string& bytes);
