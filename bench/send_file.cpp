// File transfer speed: an 8 MB firmware image sent to a simulated printer on loopback through
// the communication target (streamed in frames, checked by the printer as it arrives), against
// a plain TCP copy of the same file to a receiver process that reads everything and answers
// one byte. Both include the wait for the receiver's answer. Prints each round, then last:
//   sendfile_ms=X tcp_copy_ms=Y ratio=Y/X
// where the ratio is the target's speed as a share of the plain copy's. Goal: ratio >= 0.5.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "JEXComm/ComTarget.h"
#include "JEXComm/testing/SimulatorProcess.h"

namespace fs = std::filesystem;

namespace {

constexpr uint64_t kPayload = 8 * 1024 * 1024 - 64;  // with its header, about 8 MB
constexpr int kRounds = 9;
constexpr size_t kChunk = 256 * 1024;

double millisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// A receiver process: for each connection, reads `size` bytes and answers one byte.
pid_t startReceiver(int listener, uint64_t size) {
  pid_t pid = ::fork();
  if (pid != 0) return pid;
  std::vector<char> buffer(kChunk);
  for (;;) {
    int fd = ::accept(listener, nullptr, nullptr);
    if (fd < 0) _exit(0);
    uint64_t got = 0;
    while (got < size) {
      ssize_t n = ::read(fd, buffer.data(), buffer.size());
      if (n <= 0) break;
      got += static_cast<uint64_t>(n);
    }
    char done = 1;
    ::write(fd, &done, 1);
    ::close(fd);
  }
}

// Reads the file and writes it to a fresh connection, then waits for the answer.
bool plainCopy(const std::string& path, uint16_t port) {
  int file = ::open(path.c_str(), O_RDONLY);
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in where{};
  where.sin_family = AF_INET;
  where.sin_port = htons(port);
  where.sin_addr.s_addr = htonl(0x7F000003);
  bool ok = file >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&where), sizeof where) == 0;
  std::vector<char> buffer(kChunk);
  while (ok) {
    ssize_t n = ::read(file, buffer.data(), buffer.size());
    if (n <= 0) break;
    for (ssize_t done = 0; ok && done < n;) {
      ssize_t w = ::write(fd, buffer.data() + done, static_cast<size_t>(n - done));
      ok = w > 0;
      done += w;
    }
  }
  char answer = 0;
  ok = ok && ::read(fd, &answer, 1) == 1;
  ::close(fd);
  if (file >= 0) ::close(file);
  return ok;
}

}  // namespace

int main() {
  char pattern[] = "/tmp/jex-bench-sendfile-XXXXXX";
  if (::mkdtemp(pattern) == nullptr) return 1;
  const fs::path dir = pattern;
  const std::string firmware = (dir / "flash.fls").string();
  if (!jexcomm::testing::makeFirmware({"--aio", "M612_V082511_00", "--size", std::to_string(kPayload), "-o", firmware})) {
    std::fprintf(stderr, "send_file: mkfw failed\n");
    return 1;
  }
  const uint64_t size = fs::file_size(firmware);

  // The plain receiver first, before any thread exists in this process.
  int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in where{};
  where.sin_family = AF_INET;
  where.sin_addr.s_addr = htonl(0x7F000003);
  ::bind(listener, reinterpret_cast<sockaddr*>(&where), sizeof where);
  ::listen(listener, 4);
  socklen_t length = sizeof where;
  ::getsockname(listener, reinterpret_cast<sockaddr*>(&where), &length);
  pid_t receiver = startReceiver(listener, size);

  std::string error;
  // Flashing takes no time and never restarts the printer, so every round finds it ready.
  auto printer = jexcomm::testing::SimulatorProcess::start(
      {"--listen", "127.0.0.2:0", "--flash-seconds", "0", "--fault", "never-restart"}, error);
  if (!printer) {
    std::fprintf(stderr, "send_file: %s\n", error.c_str());
    return 1;
  }
  jexcomm::ComTarget target(nullptr);
  JEXDevice device;
  device.ipAddress = std::wstring(printer->endpoint().begin(), printer->endpoint().end());
  const std::wstring widePath(firmware.begin(), firmware.end());

  std::vector<double> sendRounds;
  std::vector<double> copyRounds;
  bool ok = true;
  for (int round = 0; round < kRounds && ok; ++round) {
    auto start = std::chrono::steady_clock::now();
    ok = target.sendFile(&device, widePath) == jexcomm::kOk;
    sendRounds.push_back(millisecondsSince(start));
    start = std::chrono::steady_clock::now();
    ok = ok && plainCopy(firmware, ntohs(where.sin_port));
    copyRounds.push_back(millisecondsSince(start));
    std::printf("round %d: sendfile_ms=%.2f tcp_copy_ms=%.2f\n", round + 1, sendRounds.back(), copyRounds.back());
  }
  ::kill(receiver, SIGTERM);
  ::waitpid(receiver, nullptr, 0);
  ::close(listener);
  printer.reset();
  fs::remove_all(dir);
  if (!ok) {
    std::fprintf(stderr, "send_file: a transfer failed\n");
    return 1;
  }
  double send = median(sendRounds);
  double copy = median(copyRounds);
  std::printf("bytes=%llu\n", static_cast<unsigned long long>(size));
  std::printf("sendfile_ms=%.2f tcp_copy_ms=%.2f ratio=%.2f\n", send, copy, copy / send);
  return 0;
}
