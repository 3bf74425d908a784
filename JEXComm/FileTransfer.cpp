#include "JEXComm/FileTransfer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/OwnedFd.h"

namespace jexcomm {

namespace {

Deadline after(std::chrono::milliseconds wait) { return std::chrono::steady_clock::now() + wait; }

}  // namespace

int sendFileTo(DeviceLink& link, const std::string& path, const Timeouts& timeouts, FileResult& result) {
  platform::OwnedFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.get() < 0) return errno;
  struct stat info {};
  if (::fstat(file.get(), &info) != 0) return errno;
  if (!S_ISREG(info.st_mode)) return EINVAL;
  const auto size = static_cast<uint64_t>(info.st_size);

  size_t slash = path.rfind('/');
  FileOffer offer{size, slash == std::string::npos ? path : path.substr(slash + 1)};
  if (int error = link.connectIfNeeded(after(timeouts.connect))) return error;
  if (int error = link.sendFrame(FrameType::FileBegin, encodeFileOffer(offer), after(timeouts.reply))) return error;
  Frame reply;
  if (int error = link.receiveFrame(FrameType::FileReady, reply, after(timeouts.reply))) return error;

  std::vector<uint8_t> chunk(kMaxFileChunk);
  for (uint64_t sent = 0; sent < size;) {
    ssize_t n = ::read(file.get(), chunk.data(), static_cast<size_t>(std::min<uint64_t>(chunk.size(), size - sent)));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // The file shrank or cannot be read: the device waits for bytes that will not come.
      int error = n < 0 ? errno : EIO;
      link.drop();
      return error;
    }
    std::span<const uint8_t> piece(chunk.data(), static_cast<size_t>(n));
    if (int error = link.sendFrame(FrameType::FileData, piece, after(timeouts.fileStall))) return error;
    sent += static_cast<uint64_t>(n);
  }

  if (int error = link.sendFrame(FrameType::FileEnd, {}, after(timeouts.reply))) return error;
  if (int error = link.receiveFrame(FrameType::FileResult, reply, after(timeouts.fileResult))) return error;
  std::optional<FileResult> verdict = decodeFileResult(reply.payload);
  if (!verdict) {
    link.drop();
    return EPROTO;
  }
  result = *verdict;
  return 0;
}

}  // namespace jexcomm
