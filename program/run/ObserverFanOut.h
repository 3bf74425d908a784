/*
 * Forwards every RunObserver report to each observer in the vector, in its order, and does nothing
 * else. It holds plain pointers it does not own, so each observer must outlive the fan-out.
 */
#pragma once
// One observer that passes every report to several, in the order given: a mode shows a run and
// records it at once. After a device, the run ends when any of them says so.
#include <vector>

#include "program/run/RunObserver.h"

namespace run {

class ObserverFanOut final : public RunObserver {
 public:
  // The vector is taken by value and moved in; an empty one makes every report a no-op and
  // deviceFinished answer kContinue.
  explicit ObserverFanOut(std::vector<RunObserver*> observers) : observers_(std::move(observers)) {}

  void searchStarted(bool forEntries) override {
    for (RunObserver* o : observers_) o->searchStarted(forEntries);
  }
  void entryUnfit(const std::wstring& entry, const JEXDevice& device, int32_t status) override {
    for (RunObserver* o : observers_) o->entryUnfit(entry, device, status);
  }
  void entryNotFound(const std::wstring& entry, int32_t code) override {
    for (RunObserver* o : observers_) o->entryNotFound(entry, code);
  }
  void statusLineWanted(const std::wstring& device, int32_t code) override {
    for (RunObserver* o : observers_) o->statusLineWanted(device, code);
  }
  void deviceSkipped(const PassDevice& device) override {
    for (RunObserver* o : observers_) o->deviceSkipped(device);
  }
  void deviceStarting(const PassDevice& device) override {
    for (RunObserver* o : observers_) o->deviceStarting(device);
  }
  void deviceProgress(const PassDevice& device, int32_t percent) override {
    for (RunObserver* o : observers_) o->deviceProgress(device, percent);
  }
  PassControl deviceFinished(const PassDevice& device, const DeviceUpdateEnd& end) override {
    PassControl control = PassControl::kContinue;
    // Every observer is asked, even after an earlier one answered kEndRun, so none misses a
    // device's end. The pass ends if any observer asks: answers kContinue, kEndRun, kContinue give
    // kEndRun.
    for (RunObserver* o : observers_) {
      if (o->deviceFinished(device, end) == PassControl::kEndRun) control = PassControl::kEndRun;
    }
    return control;
  }
  void deviceConfirmedLate(const PassDevice& device, const DeviceUpdateEnd& end) override {
    for (RunObserver* o : observers_) o->deviceConfirmedLate(device, end);
  }
  void passStopped(const std::vector<JEXDevice>& notAttempted) override {
    for (RunObserver* o : observers_) o->passStopped(notAttempted);
  }

 private:
  std::vector<RunObserver*> observers_;
};

}  // namespace run
