#include "tests/e2e/testing/PowerCutRelay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace e2e {

namespace {

bool parseEndpoint(const std::string& endpoint, sockaddr_in& where) {
  const size_t colon = endpoint.rfind(':');
  where = {};
  where.sin_family = AF_INET;
  where.sin_port = htons(static_cast<uint16_t>(std::stoi(colon == std::string::npos ? "0" : endpoint.substr(colon + 1))));
  return inet_pton(AF_INET, endpoint.substr(0, colon).c_str(), &where.sin_addr) == 1;
}

bool sendAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

struct Link {
  int client = -1;
  int printer = -1;
  size_t towardsPrinter = 0;
};

void closeLink(Link& link) {
  ::close(link.client);
  ::close(link.printer);
  link.client = link.printer = -1;
}

}  // namespace

std::unique_ptr<PowerCutRelay> PowerCutRelay::start(const std::string& address, const std::string& printer,
                                                    size_t threshold, std::function<void()> cut, std::string& error) {
  sockaddr_in where{};
  if (!parseEndpoint(address + ":0", where)) {
    error = "not an IPv4 address: " + address;
    return nullptr;
  }
  std::unique_ptr<PowerCutRelay> relay(new PowerCutRelay());
  relay->listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (relay->listener_ < 0 || ::bind(relay->listener_, reinterpret_cast<sockaddr*>(&where), sizeof where) != 0 ||
      ::listen(relay->listener_, 16) != 0) {
    error = std::string("cannot listen: ") + std::strerror(errno);
    return nullptr;
  }
  socklen_t length = sizeof where;
  ::getsockname(relay->listener_, reinterpret_cast<sockaddr*>(&where), &length);
  relay->endpoint_ = address + ":" + std::to_string(ntohs(where.sin_port));
  relay->printer_ = printer;
  relay->threshold_ = threshold;
  relay->cut_ = std::move(cut);
  relay->thread_ = std::thread([r = relay.get()] { r->serve(); });
  return relay;
}

PowerCutRelay::~PowerCutRelay() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  if (listener_ >= 0) ::close(listener_);
}

void PowerCutRelay::serve() {
  std::vector<Link> links;
  std::vector<char> buffer(64 * 1024);
  while (!stop_ && listener_ >= 0) {
    std::vector<pollfd> fds{{listener_, POLLIN, 0}};
    for (const Link& link : links) {
      fds.push_back({link.client, POLLIN, 0});
      fds.push_back({link.printer, POLLIN, 0});
    }
    if (::poll(fds.data(), fds.size(), 50) <= 0) continue;

    for (size_t i = 0; i < links.size(); ++i) {
      Link& link = links[i];
      for (const bool fromClient : {true, false}) {
        if ((fds[1 + 2 * i + (fromClient ? 0 : 1)].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
        if (link.client < 0) break;
        const int from = fromClient ? link.client : link.printer;
        const int to = fromClient ? link.printer : link.client;
        const ssize_t n = ::recv(from, buffer.data(), buffer.size(), 0);
        if (n <= 0 || !sendAll(to, buffer.data(), static_cast<size_t>(n))) {
          closeLink(link);
          break;
        }
        if (fromClient) link.towardsPrinter += static_cast<size_t>(n);
        if (fromClient && link.towardsPrinter > threshold_) {
          cutAt_ = link.towardsPrinter;
          cut_();
          for (Link& each : links) {
            if (each.client >= 0) closeLink(each);
          }
          ::close(listener_);
          listener_ = -1;
          return;
        }
      }
    }
    std::erase_if(links, [](const Link& link) { return link.client < 0; });

    if (fds[0].revents & POLLIN) {
      const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) continue;
      sockaddr_in where{};
      parseEndpoint(printer_, where);
      const int upstream = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      if (upstream < 0 || ::connect(upstream, reinterpret_cast<sockaddr*>(&where), sizeof where) != 0) {
        // Nothing behind the relay (the printer restarts): the connection ends at once.
        if (upstream >= 0) ::close(upstream);
        ::close(client);
        continue;
      }
      links.push_back({client, upstream, 0});
    }
  }
  for (Link& link : links) {
    if (link.client >= 0) closeLink(link);
  }
}

}  // namespace e2e
