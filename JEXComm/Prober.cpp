#include "JEXComm/Prober.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace jexcomm {

namespace {

using Clock = std::chrono::steady_clock;

struct Probe {
  size_t index = 0;
  int fd = -1;
  Clock::time_point deadline;
  bool connected = false;
  size_t sent = 0;
  std::vector<uint8_t> received;
  size_t expected = kHeaderSize;  // bytes of the reply known to be needed so far
  bool finished = false;
};

class ProbeRun {
 public:
  ProbeRun(const std::vector<Endpoint>& endpoints, std::chrono::milliseconds timeout)
      : endpoints_(endpoints), timeout_(timeout), results_(endpoints.size()) {
    encodeHeader(FrameType::Hello, 0, hello_);
  }

  std::vector<std::optional<DeviceIdentity>> run(size_t inFlight) {
    inFlight = std::max<size_t>(inFlight, 1);
    size_t next = 0;
    std::vector<pollfd> fds;
    while (next < endpoints_.size() || !active_.empty()) {
      while (active_.size() < inFlight && next < endpoints_.size()) start(next++);
      std::erase_if(active_, [](const Probe& p) { return p.finished; });
      if (active_.empty()) continue;

      fds.clear();
      Clock::time_point soonest = active_.front().deadline;
      for (const Probe& p : active_) {
        short events = (!p.connected || p.sent < kHeaderSize) ? POLLOUT : POLLIN;
        fds.push_back({p.fd, events, 0});
        soonest = std::min(soonest, p.deadline);
      }
      auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(soonest - Clock::now()).count() + 1;
      int ready = ::poll(fds.data(), fds.size(), static_cast<int>(std::clamp<int64_t>(wait, 0, 60000)));
      if (ready < 0 && errno != EINTR) break;

      Clock::time_point now = Clock::now();
      for (size_t i = 0; i < active_.size(); ++i) {
        Probe& p = active_[i];
        if (ready > 0 && fds[i].revents != 0) step(p);
        if (!p.finished && now >= p.deadline) finish(p);
      }
      std::erase_if(active_, [](const Probe& p) { return p.finished; });
    }
    for (Probe& p : active_) finish(p);
    return std::move(results_);
  }

 private:
  void start(size_t index) {
    Probe p;
    p.index = index;
    p.deadline = Clock::now() + timeout_;
    p.fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (p.fd < 0) return;
    int on = 1;
    ::setsockopt(p.fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_port = htons(endpoints_[index].port);
    where.sin_addr.s_addr = htonl(endpoints_[index].address);
    if (::connect(p.fd, reinterpret_cast<const sockaddr*>(&where), sizeof where) == 0) {
      p.connected = true;
    } else if (errno != EINPROGRESS) {
      finish(p);
      return;
    }
    active_.push_back(std::move(p));
  }

  void step(Probe& p) {
    if (!p.connected) {
      int error = 0;
      socklen_t length = sizeof error;
      if (::getsockopt(p.fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) {
        finish(p);
        return;
      }
      p.connected = true;
    }
    if (p.sent < kHeaderSize) {
      ssize_t n = ::send(p.fd, hello_ + p.sent, kHeaderSize - p.sent, MSG_NOSIGNAL);
      if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) finish(p);
      if (n > 0) p.sent += static_cast<size_t>(n);
      return;
    }
    uint8_t buffer[1024];
    ssize_t n = ::recv(p.fd, buffer, std::min(sizeof buffer, p.expected - p.received.size()), 0);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
    if (n <= 0) {
      finish(p);
      return;
    }
    p.received.insert(p.received.end(), buffer, buffer + n);
    if (p.received.size() < p.expected) return;
    if (p.expected == kHeaderSize) {
      DecodedHeader decoded = decodeHeader(std::span<const uint8_t, kHeaderSize>(p.received.data(), kHeaderSize));
      if (decoded.error != HeaderError::None || decoded.header.type != FrameType::HelloReply) {
        finish(p);
        return;
      }
      p.expected = kHeaderSize + decoded.header.length;
      if (p.received.size() < p.expected) return;
    }
    results_[p.index] = decodeIdentity(std::span<const uint8_t>(p.received).subspan(kHeaderSize));
    finish(p);
  }

  static void finish(Probe& p) {
    if (p.fd >= 0) ::close(p.fd);
    p.fd = -1;
    p.finished = true;
  }

  const std::vector<Endpoint>& endpoints_;
  std::chrono::milliseconds timeout_;
  std::vector<std::optional<DeviceIdentity>> results_;
  std::vector<Probe> active_;
  uint8_t hello_[kHeaderSize];
};

}  // namespace

std::vector<std::optional<DeviceIdentity>> probeIdentities(const std::vector<Endpoint>& endpoints,
                                                           std::chrono::milliseconds timeout, size_t inFlight) {
  return ProbeRun(endpoints, timeout).run(inFlight);
}

}  // namespace jexcomm
