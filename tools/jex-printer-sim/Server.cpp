#include "tools/jex-printer-sim/Server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>

#include "tools/jex-printer-sim/StateFile.h"

namespace printersim {

namespace {

double secondsNow() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// How long to wait for a listening socket that could not be bound again after a restart.
constexpr int kRebindRetryMs = 50;

}  // namespace

struct Server::Connection {
  int fd = -1;
  jexcomm::FrameDecoder decoder;
  std::vector<uint8_t> out;
  size_t outOffset = 0;
  bool closed = false;
  struct IncomingFile {
    jexcomm::FileOffer offer;
    uint64_t received = 0;
    FirmwareReader reader;
  };
  std::optional<IncomingFile> file;
};

Server::Server(Printer& printer, std::string stateFile)
    : printer_(printer), stateFile_(std::move(stateFile)), scratch_(64 * 1024) {}

Server::~Server() {
  for (auto& c : connections_) closeConnection(*c);
}

std::string Server::listen(const std::string& address, uint16_t port) {
  address_ = address;
  port_ = port;
  std::string error = bindListener();
  if (!error.empty()) return error;
  sockaddr_in bound{};
  socklen_t length = sizeof bound;
  ::getsockname(listener_.get(), reinterpret_cast<sockaddr*>(&bound), &length);
  port_ = ntohs(bound.sin_port);
  return "";
}

std::string Server::endpoint() const { return address_ + ":" + std::to_string(port_); }

std::string Server::bindListener() {
  sockaddr_in where{};
  where.sin_family = AF_INET;
  where.sin_port = htons(port_);
  if (::inet_pton(AF_INET, address_.c_str(), &where.sin_addr) != 1) return "not an IPv4 address: " + address_;
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return std::string("socket: ") + std::strerror(errno);
  int on = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&where), sizeof where) != 0 || ::listen(fd, 64) != 0) {
    std::string error = "cannot listen on " + endpoint() + ": " + std::strerror(errno);
    ::close(fd);
    return error;
  }
  listener_ = platform::OwnedFd(fd);
  return "";
}

void Server::closeConnection(Connection& connection) {
  if (connection.closed) return;
  // Read what is left first: closing with unread data would reset the connection and could
  // take the last reply with it.
  while (::recv(connection.fd, scratch_.data(), scratch_.size(), MSG_DONTWAIT) > 0) {
  }
  ::close(connection.fd);
  connection.closed = true;
  if (connection.file) {
    printer_.fileAbandoned({connection.file->offer.name, connection.file->received, false});
    connection.file.reset();
  }
}

void Server::syncPower() {
  Printer::Power power = printer_.power();
  bool up = power == Printer::Power::On || power == Printer::Power::Flashing;
  if (!up) {
    for (auto& c : connections_) closeConnection(*c);
    listener_.close();
  } else if (!listener_.valid()) {
    // Fails only while someone else holds the port; the loop tries again shortly.
    bindListener();
  }
  std::erase_if(connections_, [](const auto& c) { return c->closed; });
}

void Server::acceptConnections() {
  for (;;) {
    int fd = ::accept4(listener_.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return;
    int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    auto connection = std::make_unique<Connection>();
    connection->fd = fd;
    connections_.push_back(std::move(connection));
  }
}

void Server::send(Connection& connection, jexcomm::FrameType type, const std::vector<uint8_t>& payload) {
  std::vector<uint8_t> frame = jexcomm::encodeFrame(type, payload);
  connection.out.insert(connection.out.end(), frame.begin(), frame.end());
  flush(connection);
}

void Server::flush(Connection& connection) {
  while (!connection.closed && connection.outOffset < connection.out.size()) {
    ssize_t n = ::send(connection.fd, connection.out.data() + connection.outOffset,
                       connection.out.size() - connection.outOffset, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    if (n <= 0) {
      closeConnection(connection);
      return;
    }
    connection.outOffset += static_cast<size_t>(n);
  }
  connection.out.clear();
  connection.outOffset = 0;
}

void Server::readFrom(Connection& connection) {
  constexpr size_t kReceiveSize = jexcomm::kMaxFileChunk + jexcomm::kHeaderSize;
  for (;;) {
    std::span<uint8_t> room = connection.decoder.space(kReceiveSize);
    ssize_t n = ::recv(connection.fd, room.data(), room.size(), MSG_DONTWAIT);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    if (n <= 0) {
      closeConnection(connection);
      return;
    }
    connection.decoder.commit(static_cast<size_t>(n));
    jexcomm::FrameView frame;
    for (;;) {
      jexcomm::FrameDecoder::Status status = connection.decoder.next(frame);
      if (status == jexcomm::FrameDecoder::Status::NeedMore) break;
      if (status == jexcomm::FrameDecoder::Status::Error) {
        closeConnection(connection);
        return;
      }
      handleFrame(connection, frame);
      if (connection.closed) return;
      Printer::Power power = printer_.power();
      if (power == Printer::Power::Restarting || power == Printer::Power::Off) return;
    }
    if (static_cast<size_t>(n) < kReceiveSize) break;
  }
}

void Server::handleFrame(Connection& connection, const jexcomm::FrameView& frame) {
  using jexcomm::FrameType;
  const Faults& faults = printer_.settings().faults;
  double now = secondsNow();

  if (frame.type == FrameType::FileData) {
    // A chunk outside a file is a host that lost its place in the stream.
    if (!connection.file) {
      closeConnection(connection);
      return;
    }
    auto& file = *connection.file;
    file.reader.feed(frame.payload);
    file.received += frame.payload.size();
    if (faults.dropMidFile && file.received * 2 >= file.offer.size) closeConnection(connection);
    return;
  }

  if (!printer_.admitRequest()) return;
  if (faults.silent) return;

  switch (frame.type) {
    case FrameType::Hello:
      send(connection, FrameType::HelloReply, jexcomm::encodeIdentity(printer_.settings().identity));
      return;
    case FrameType::Ping:
      send(connection, FrameType::Pong);
      return;
    case FrameType::Command: {
      Bytes reply = printer_.command(frame.payload, now);
      send(connection, FrameType::CommandReply, reply);
      printer_.advance(now);
      return;
    }
    case FrameType::FileBegin: {
      std::optional<jexcomm::FileOffer> offer = jexcomm::decodeFileOffer(frame.payload);
      if (!offer || connection.file) {
        send(connection, FrameType::Error, jexcomm::encodeText(offer ? "a file is already open" : "malformed file offer"));
        return;
      }
      connection.file.emplace();
      connection.file->offer = *offer;
      send(connection, FrameType::FileReady);
      return;
    }
    case FrameType::FileEnd: {
      if (!connection.file) {
        send(connection, FrameType::Error, jexcomm::encodeText("no file is open"));
        return;
      }
      auto file = std::move(*connection.file);
      connection.file.reset();
      jexcomm::FileResult result;
      FirmwareReader::Verdict verdict = file.reader.finish();
      if (file.received != file.offer.size) {
        result = {jexcomm::FileVerdict::SizeMismatch, "received " + std::to_string(file.received) + " of " +
                                                          std::to_string(file.offer.size) + " bytes"};
      } else if (verdict == FirmwareReader::Verdict::BadFormat) {
        result = {jexcomm::FileVerdict::BadFormat, "not a firmware image"};
      } else if (verdict == FirmwareReader::Verdict::BadChecksum) {
        result = {jexcomm::FileVerdict::BadChecksum, "firmware checksum does not match"};
      } else {
        result = {jexcomm::FileVerdict::Accepted, "firmware " + file.reader.versions().aio + " accepted"};
      }
      bool ok = result.verdict == jexcomm::FileVerdict::Accepted;
      printer_.fileReceived({file.offer.name, file.received, ok}, file.reader.versions(), now);
      send(connection, FrameType::FileResult, jexcomm::encodeFileResult(result));
      return;
    }
    default:
      send(connection, FrameType::Error, jexcomm::encodeText("not a request"));
      closeConnection(connection);
      return;
  }
}

void Server::saveState() {
  if (stateFile_.empty()) return;
  std::string error = writeStateFile(stateFile_, stateJson(printer_, endpoint()));
  if (!error.empty()) std::fprintf(stderr, "jex-printer-sim: %s\n", error.c_str());
}

int Server::run(const volatile sig_atomic_t& stop, const sigset_t& waitMask) {
  std::vector<pollfd> fds;
  while (!stop) {
    double now = secondsNow();
    printer_.advance(now);
    syncPower();
    if (printer_.takeChanged()) saveState();

    fds.clear();
    if (listener_.valid()) fds.push_back({listener_.get(), POLLIN, 0});
    for (auto& c : connections_) {
      short events = POLLIN;
      if (c->outOffset < c->out.size()) events |= POLLOUT;
      fds.push_back({c->fd, events, 0});
    }

    std::optional<timespec> timeout;
    Printer::Power power = printer_.power();
    bool wantListener = power == Printer::Power::On || power == Printer::Power::Flashing;
    if (wantListener && !listener_.valid()) {
      timeout = timespec{0, kRebindRetryMs * 1000000L};
    } else if (std::optional<double> next = printer_.nextEventAt()) {
      double wait = std::max(0.0, *next - now);
      double whole = std::floor(wait);
      timeout = timespec{static_cast<time_t>(whole), static_cast<long>((wait - whole) * 1e9) + 1};
      if (timeout->tv_nsec >= 1000000000L) timeout = timespec{timeout->tv_sec + 1, 0};
    }
    int ready = ::ppoll(fds.data(), fds.size(), timeout ? &*timeout : nullptr, &waitMask);
    if (ready < 0) continue;  // a signal; the loop looks at `stop`

    size_t index = 0;
    bool listenerReady = false;
    if (listener_.valid()) listenerReady = (fds[index++].revents & POLLIN) != 0;
    // Connections accepted below are not in `fds`; only the ones polled are looked at.
    size_t polled = connections_.size();
    for (size_t i = 0; i < polled; ++i, ++index) {
      Connection& c = *connections_[i];
      if (c.closed) continue;
      short revents = fds[index].revents;
      if (revents & POLLOUT) flush(c);
      if (revents & (POLLIN | POLLHUP | POLLERR)) readFrom(c);
      Printer::Power now_power = printer_.power();
      if (now_power == Printer::Power::Restarting || now_power == Printer::Power::Off) break;
    }
    if (listenerReady && listener_.valid()) acceptConnections();
  }
  for (auto& c : connections_) closeConnection(*c);
  connections_.clear();
  listener_.close();
  printer_.takeChanged();
  saveState();
  return 0;
}

}  // namespace printersim
