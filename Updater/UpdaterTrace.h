#pragma once
// The scope trace of one updater operation under the "Updater" component: an entry and an exit
// line, and messages that read as the trace name followed by their text.
#include <string>

#include "Common/Logger.h"

class UpdaterTrace {
 public:
  explicit UpdaterTrace(const wchar_t* name)
      : trace_(BasicLogger::getInstance(), logUpdater, traceName(logUpdater, [name] { return name; }), LOG_TRACE,
               true) {}
  UpdaterTrace(const UpdaterTrace&) = delete;
  UpdaterTrace& operator=(const UpdaterTrace&) = delete;

  void message(const std::wstring& text) { trace_.logMessage(text); }

 private:
  FunctionTrace trace_;
};
