#include "Common/Logger.h"

FunctionTrace::FunctionTrace(BasicLogger* logger, const LoggerComponent& component,
                             const std::wstring& traceName, int32_t level, bool traceSwitch)
    : component_(&component), logger_(logger), level_(level) {
  if (!traceSwitch) return;
  enabled_ = logger_->isEnabled(component, level);
  if (!enabled_) return;
  traceName_ = traceName;
  logger_->log(component, level_, L"+" + traceName_);
  logger_->incrementDepth();
}

FunctionTrace::~FunctionTrace() {
  if (!enabled_) return;
  std::wstring text = L"-" + traceName_;
  if (!result_.empty()) text += L" rc=" + result_;
  logger_->decrementDepth();
  logger_->log(*component_, level_, text);
}

void FunctionTrace::logMessage(const std::wstring& text) {
  if (logger_->isEnabled(*component_, LOG_MESSAGE)) logger_->log(*component_, level_, traceName_ + text);
}
