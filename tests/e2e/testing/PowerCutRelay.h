#pragma once
// A loopback relay in front of a simulated printer that cuts the printer's power in the middle
// of a file. It forwards every connection both ways; once one connection has carried more than
// `threshold` bytes towards the printer (only a firmware file is that long), it calls `cut`
// (which kills the printer), drops every connection and stops listening, so that from then on
// the address refuses connections as a switched-off printer does.
#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace e2e {

class PowerCutRelay {
 public:
  // Listens on `address` (port chosen by the system) and forwards to `printer` ("ADDR:PORT").
  // Null, with `error` set, when it cannot listen.
  static std::unique_ptr<PowerCutRelay> start(const std::string& address, const std::string& printer, size_t threshold,
                                              std::function<void()> cut, std::string& error);
  ~PowerCutRelay();
  PowerCutRelay(const PowerCutRelay&) = delete;
  PowerCutRelay& operator=(const PowerCutRelay&) = delete;

  // "ADDR:PORT" to give the program in place of the printer's.
  const std::string& endpoint() const { return endpoint_; }
  // Whether the cut happened, and how far into the file.
  bool cutDone() const { return cutAt_ > 0; }
  size_t bytesBeforeCut() const { return cutAt_; }

 private:
  PowerCutRelay() = default;
  void serve();

  int listener_ = -1;
  std::string endpoint_;
  std::string printer_;
  size_t threshold_ = 0;
  std::function<void()> cut_;
  std::atomic<size_t> cutAt_{0};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace e2e
