/*
 * Every member takes the one mutex, so the list and its generation always change together. clear
 * bumps the generation and empties the list; publish compares its caller's generation with the
 * current one. A search that read generation() before a clear therefore has its whole list
 * dropped.
 */
#include "program/wizard/PublishedDevices.h"

#include <utility>

namespace wizard {

uint64_t PublishedDevices::generation() const {
  std::lock_guard<std::mutex> hold(lock_);
  return generation_;
}

void PublishedDevices::publish(uint64_t generation, std::vector<JEXDevice*> devices) {
  std::lock_guard<std::mutex> hold(lock_);
  // A stale generation is dropped without a word. append has no such check and adds to whatever
  // list is current.
  if (generation == generation_) devices_ = std::move(devices);
}

void PublishedDevices::append(JEXDevice* device) {
  std::lock_guard<std::mutex> hold(lock_);
  devices_.push_back(device);
}

void PublishedDevices::clear() {
  std::lock_guard<std::mutex> hold(lock_);
  ++generation_;
  devices_.clear();
}

std::vector<JEXDevice*> PublishedDevices::snapshot() const {
  std::lock_guard<std::mutex> hold(lock_);
  return devices_;
}

size_t PublishedDevices::size() const {
  std::lock_guard<std::mutex> hold(lock_);
  return devices_.size();
}

}  // namespace wizard
