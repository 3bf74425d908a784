#include "program/AbandonedWorkers.h"

#include <mutex>
#include <utility>
#include <vector>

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

void registerAbandonedWorker(std::function<bool()> stillRunning) {
  std::lock_guard<std::mutex> hold(abandonedLock);
  abandonedChecks().push_back(std::move(stillRunning));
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
