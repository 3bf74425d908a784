#pragma once
// The function trace of the shared records (options, device, command line, staging part).
// Those records are also made in modules whose logger may not exist (yet): they behave the same
// whether or not they log, so a missing logger or a failure while tracing is dropped here.
#include <optional>
#include <stdexcept>
#include <string>

#include "Common/Logger.h"

class RecordTrace {
 public:
  template <class MakeName>
  RecordTrace(const LoggerComponent& component, MakeName&& makeName) {
    try {
      BasicLogger* logger = BasicLogger::getInstance();
      trace_.emplace(logger, component, traceName(component, makeName), LOG_TRACE, true);
    } catch (const Win32Exception&) {
    } catch (const std::length_error&) {
    }
  }
  RecordTrace(const RecordTrace&) = delete;
  RecordTrace& operator=(const RecordTrace&) = delete;

  void logMessage(const std::wstring& text) {
    if (!trace_) return;
    try {
      trace_->logMessage(text);
    } catch (const Win32Exception&) {
    } catch (const std::length_error&) {
    }
  }

 private:
  std::optional<FunctionTrace> trace_;
};
