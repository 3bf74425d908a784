#include "JEXComm/Socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace jexcomm {

void Socket::close() { fd_.close(); }

int Socket::waitFor(short events, Deadline deadline) const {
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return ETIMEDOUT;
    pollfd p{fd_.get(), events, 0};
    // Round up, so a wait never ends a little before its deadline and spins.
    int ready = ::poll(&p, 1, static_cast<int>(std::min<int64_t>(left.count() + 1, 60000)));
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return errno;
    if (ready > 0) return 0;
  }
}

int Socket::connect(const Endpoint& endpoint, Deadline deadline) {
  close();
  fd_ = platform::OwnedFd(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (!fd_.valid()) return errno;
  int on = 1;
  // Requests and replies are small and wait for each other: send them at once.
  ::setsockopt(fd_.get(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  sockaddr_in where{};
  where.sin_family = AF_INET;
  where.sin_port = htons(endpoint.port);
  where.sin_addr.s_addr = htonl(endpoint.address);
  if (::connect(fd_.get(), reinterpret_cast<const sockaddr*>(&where), sizeof where) == 0) return 0;
  if (errno != EINPROGRESS) {
    int error = errno;
    close();
    return error;
  }
  int error = waitFor(POLLOUT, deadline);
  if (error == 0) {
    socklen_t length = sizeof error;
    if (::getsockopt(fd_.get(), SOL_SOCKET, SO_ERROR, &error, &length) != 0) error = errno;
  }
  if (error != 0) close();
  return error;
}

int Socket::send(std::span<const iovec> pieces, Deadline deadline) {
  if (!fd_.valid()) return ENOTCONN;
  std::vector<iovec> left(pieces.begin(), pieces.end());
  size_t first = 0;
  while (first < left.size()) {
    msghdr message{};
    message.msg_iov = left.data() + first;
    message.msg_iovlen = left.size() - first;
    ssize_t sent = ::sendmsg(fd_.get(), &message, MSG_NOSIGNAL);
    if (sent < 0) {
      if (errno == EINTR) continue;
      if (errno != EAGAIN && errno != EWOULDBLOCK) return errno;
      if (int error = waitFor(POLLOUT, deadline)) return error;
      continue;
    }
    auto n = static_cast<size_t>(sent);
    while (first < left.size() && n >= left[first].iov_len) n -= left[first++].iov_len;
    if (first < left.size()) {
      left[first].iov_base = static_cast<uint8_t*>(left[first].iov_base) + n;
      left[first].iov_len -= n;
    }
  }
  return 0;
}

int Socket::receive(std::span<uint8_t> out, Deadline deadline) {
  if (!fd_.valid()) return ENOTCONN;
  size_t done = 0;
  while (done < out.size()) {
    ssize_t n = ::recv(fd_.get(), out.data() + done, out.size() - done, 0);
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    if (n == 0) return ECONNRESET;
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return errno;
    if (int error = waitFor(POLLIN, deadline)) return error;
  }
  return 0;
}

bool Socket::isStale() const {
  if (!fd_.valid()) return true;
  pollfd p{fd_.get(), POLLIN, 0};
  int ready = ::poll(&p, 1, 0);
  // Readable while idle: end of stream, an error, or bytes that answer nothing.
  return ready != 0;
}

}  // namespace jexcomm
