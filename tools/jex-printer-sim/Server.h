#pragma once
// The simulated printer's network side: one listening socket, any number of connections,
// one thread, poll-driven. The socket goes away while the printer restarts or is switched
// off, as a real printer's network interface does, and comes back on the same address.
#include <signal.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/OwnedFd.h"
#include "tools/jex-printer-sim/Printer.h"

namespace printersim {

class Server {
 public:
  Server(Printer& printer, std::string stateFile);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Binds the listening socket (port 0: any free port). Returns an error text, empty on
  // success.
  std::string listen(const std::string& address, uint16_t port);
  // "ADDR:PORT" of the bound socket.
  std::string endpoint() const;
  uint16_t port() const { return port_; }
  // Serves until `stop` becomes non-zero; signals are let through only while waiting, with
  // `waitMask` as the signal mask. Returns the process exit code.
  int run(const volatile sig_atomic_t& stop, const sigset_t& waitMask);
  // Writes the state file now (when there is one).
  void saveState();

 private:
  struct Connection;

  std::string bindListener();
  void syncPower();
  void closeConnection(Connection& connection);
  void acceptConnections();
  void readFrom(Connection& connection);
  void handleFrame(Connection& connection, const jexcomm::FrameView& frame);
  void send(Connection& connection, jexcomm::FrameType type, const std::vector<uint8_t>& payload = {});
  void flush(Connection& connection);

  Printer& printer_;
  std::string stateFile_;
  std::string address_;
  uint16_t port_ = 0;
  platform::OwnedFd listener_;
  std::vector<std::unique_ptr<Connection>> connections_;
  std::vector<uint8_t> scratch_;  // for bytes that are read only to be dropped
};

}  // namespace printersim
