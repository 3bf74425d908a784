// Peers that break the protocol: every call fails cleanly within its time-out, the connection
// is dropped, and the next call connects afresh.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

#include "JEXComm/ComTarget.h"
#include "JEXComm/Protocol.h"

namespace jexcomm {
namespace {

using std::chrono::milliseconds;

// What the peer does with one connection, after it has read one request frame.
using Behaviour = std::function<void(int fd, const Frame& request)>;

void sendBytes(int fd, const std::vector<uint8_t>& bytes) {
  ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
}

// The proper answer to any request.
void answerProperly(int fd, const Frame& request) {
  switch (request.type) {
    case FrameType::Ping:
      sendBytes(fd, encodeFrame(FrameType::Pong));
      break;
    case FrameType::Hello:
      sendBytes(fd, encodeFrame(FrameType::HelloReply, encodeIdentity({"peer", "M612", "1"})));
      break;
    default:
      sendBytes(fd, encodeFrame(FrameType::CommandReply, std::vector<uint8_t>{0xA5, 0x00, 0x01, 0x50}));
      break;
  }
}

// A one-thread peer on 127.0.0.1: the first connection gets `first`, every later one is answered
// properly, request after request.
class Peer {
 public:
  explicit Peer(Behaviour first) : first_(std::move(first)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&where), sizeof where);
    ::listen(listener_, 8);
    socklen_t length = sizeof where;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&where), &length);
    port_ = ntohs(where.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  ~Peer() {
    stop_ = true;
    thread_.join();
    for (int fd : held_) ::close(fd);
    ::close(listener_);
  }
  std::wstring endpoint() const { return L"127.0.0.1:" + std::to_wstring(port_); }
  // Keeps a connection open without ever answering again.
  void hold(int fd) { held_.push_back(fd); }

 private:
  static bool readRequest(int fd, Frame& frame) {
    FrameDecoder decoder;
    uint8_t buffer[4096];
    for (int waited = 0; waited < 3000; waited += 10) {
      FrameView view;
      if (decoder.next(view) == FrameDecoder::Status::Frame) {
        frame = {view.type, std::vector<uint8_t>(view.payload.begin(), view.payload.end())};
        return true;
      }
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 10) <= 0) continue;
      ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
      if (n <= 0) return false;
      decoder.feed(std::span<const uint8_t>(buffer, static_cast<size_t>(n)));
    }
    return false;
  }

  void serve() {
    bool firstDone = false;
    while (!stop_) {
      pollfd p{listener_, POLLIN, 0};
      if (::poll(&p, 1, 10) <= 0) continue;
      int fd = ::accept(listener_, nullptr, nullptr);
      if (fd < 0) continue;
      Frame request;
      if (!firstDone) {
        firstDone = true;
        if (readRequest(fd, request)) first_(fd, request);
        if (std::find(held_.begin(), held_.end(), fd) == held_.end()) ::close(fd);
        continue;
      }
      while (!stop_ && readRequest(fd, request)) answerProperly(fd, request);
      ::close(fd);
    }
  }

  Behaviour first_;
  int listener_ = -1;
  uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  std::vector<int> held_;
  std::thread thread_;
};

Timeouts shortTimeouts() {
  Timeouts t;
  t.connect = milliseconds(300);
  t.verify = milliseconds(400);
  t.reply = milliseconds(400);
  return t;
}

struct BadCase {
  const char* name;
  std::function<void(Peer&, int, const Frame&)> act;
};

std::vector<uint8_t> headerOnly(FrameType type, uint32_t length) {
  std::vector<uint8_t> header(kHeaderSize);
  encodeHeader(type, length, std::span<uint8_t, kHeaderSize>(header.data(), kHeaderSize));
  return header;
}

const BadCase kCases[] = {
    {"oversized frame", [](Peer&, int fd, const Frame&) { sendBytes(fd, headerOnly(FrameType::CommandReply, 1u << 20)); }},
    {"not this protocol", [](Peer&, int fd, const Frame&) {
       std::string text = "HTTP/1.1 400 Bad Request\r\n\r\n";
       sendBytes(fd, std::vector<uint8_t>(text.begin(), text.end()));
     }},
    {"reply of the wrong type", [](Peer&, int fd, const Frame&) { sendBytes(fd, encodeFrame(FrameType::FileReady)); }},
    {"connection reset", [](Peer&, int fd, const Frame&) {
       linger abort{1, 0};
       ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
     }},
    {"closed without a reply", [](Peer&, int, const Frame&) {}},
    {"stops mid-reply", [](Peer& peer, int fd, const Frame&) {
       std::vector<uint8_t> start = headerOnly(FrameType::CommandReply, 100);
       start.resize(start.size() + 10, 0xA5);
       sendBytes(fd, start);
       peer.hold(fd);
     }},
    {"never replies", [](Peer& peer, int fd, const Frame&) { peer.hold(fd); }},
};

TEST(BadPeer, CommandFailsCleanlyAndTheNextCallReconnects) {
  for (const BadCase& c : kCases) {
    Peer* self = nullptr;
    Peer peer([&](int fd, const Frame& request) { c.act(*self, fd, request); });
    self = &peer;
    ComTarget target(nullptr, shortTimeouts());
    JEXDevice device;
    device.ipAddress = peer.endpoint();

    const uint8_t* reply = nullptr;
    int32_t length = -1;
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(target.sendCommand(&device, L"A5000750E08100020510", &reply, &length), kFailed) << c.name;
    EXPECT_LT(std::chrono::steady_clock::now() - start, milliseconds(1500)) << c.name;
    EXPECT_EQ(length, 0) << c.name;
    EXPECT_EQ(reply[0], 0) << c.name;

    EXPECT_EQ(target.sendCommand(&device, L"A5000750E08100020510", &reply, &length), kOk) << c.name;
    EXPECT_EQ(length, 4) << c.name;
  }
}

TEST(BadPeer, VerifyDeviceFailsCleanlyAndTheNextCallReconnects) {
  for (const BadCase& c : kCases) {
    Peer* self = nullptr;
    Peer peer([&](int fd, const Frame& request) { c.act(*self, fd, request); });
    self = &peer;
    ComTarget target(nullptr, shortTimeouts());
    JEXDevice device;
    device.ipAddress = peer.endpoint();
    EXPECT_FALSE(target.verifyDevice(&device)) << c.name;
    EXPECT_TRUE(target.verifyDevice(&device)) << c.name;
  }
}

TEST(BadPeer, DiscoveryLeavesOutWhatDoesNotIdentifyItself) {
  for (const BadCase& c : kCases) {
    Peer* self = nullptr;
    Peer peer([&](int fd, const Frame& request) { c.act(*self, fd, request); });
    self = &peer;
    ComTarget target(nullptr, shortTimeouts());
    ipAddressObject entry{peer.endpoint()};
    IpAddressArray addresses{&entry};
    DevicePointerArray list;
    EXPECT_EQ(target.enumerateDevices(&list, &addresses), kOk) << c.name;
    EXPECT_TRUE(list.empty()) << c.name;
    EXPECT_EQ(entry.status, 2) << c.name;
  }
}

}  // namespace
}  // namespace jexcomm
