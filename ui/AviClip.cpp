#include "ui/AviClip.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "platform/Text.h"
#include "ui/ByteReader.h"
#include "ui/PictureFile.h"

namespace ui {

namespace {

constexpr size_t kRiffHeaderSize = 12;  // "RIFF", the size, "AVI "
constexpr size_t kBitmapFileHeaderSize = 14;

struct Chunk {
  char id[4] = {};
  const uint8_t* data = nullptr;
  uint32_t size = 0;
};

bool idIs(const char* id, const char* code) { return std::memcmp(id, code, 4) == 0; }

// The chunks of a RIFF list body one at a time, so that a list of millions of tiny chunks costs
// no memory.
class ChunkReader {
 public:
  ChunkReader(const uint8_t* data, size_t size) : in_(data, size) {}

  // False at the end of the body, or at a chunk that runs past it (then truncated()).
  bool next(Chunk& chunk) {
    if (in_.remaining() < 8) return false;
    std::memcpy(chunk.id, in_.here(), 4);
    in_.skip(4);
    in_.u32(chunk.size);
    chunk.data = in_.here();
    // Chunks are padded to an even length; the padding of the last one may be missing.
    if (!in_.skip(chunk.size + size_t{chunk.size & 1}) && !in_.skip(chunk.size)) {
      truncated_ = true;
      return false;
    }
    return true;
  }
  bool truncated() const { return truncated_; }

 private:
  ByteReader in_;
  bool truncated_ = false;
};

bool isList(const Chunk& chunk, const char* type) {
  return idIs(chunk.id, "LIST") && chunk.size >= 4 && std::memcmp(chunk.data, type, 4) == 0;
}

// A list chunk's body, after its type.
ChunkReader listBody(const Chunk& list) { return ChunkReader(list.data + 4, list.size - 4); }

// The format of a stream list when it is a video stream; empty otherwise.
bool readStreamFormat(const Chunk& strl, std::vector<uint8_t>& format, std::string& error) {
  ChunkReader stream = listBody(strl);
  bool video = false;
  Chunk s;
  while (stream.next(s)) {
    if (idIs(s.id, "strh") && s.size >= 4 && std::memcmp(s.data, "vids", 4) == 0) video = true;
    if (idIs(s.id, "strf") && video) format.assign(s.data, s.data + s.size);
  }
  if (stream.truncated()) {
    error = "AVI stream header truncated";
    return false;
  }
  return true;
}

// The header list: the time each frame shows, and the first video stream's format.
bool readHeaderList(const Chunk& hdrl, AviClip& out, std::vector<uint8_t>& format, std::string& error) {
  ChunkReader headers = listBody(hdrl);
  Chunk h;
  while (headers.next(h)) {
    if (idIs(h.id, "avih") && h.size >= 4) ByteReader(h.data, h.size).u32(out.frameMicroseconds);
    if (isList(h, "strl") && format.empty() && !readStreamFormat(h, format, error)) return false;
  }
  if (headers.truncated()) {
    error = "AVI header list truncated";
    return false;
  }
  return true;
}

// One frame as a bitmap file: a file header in front of the stream's format and the pixels.
bool decodeFrame(const std::vector<uint8_t>& format, const Chunk& chunk, Bitmap& out, std::string& error) {
  std::vector<uint8_t> file(kBitmapFileHeaderSize);
  const uint32_t pixelOffset = static_cast<uint32_t>(kBitmapFileHeaderSize + format.size());
  const uint32_t fileSize = pixelOffset + chunk.size;
  file[0] = 'B';
  file[1] = 'M';
  for (int i = 0; i < 4; ++i) {
    file[2 + i] = static_cast<uint8_t>(fileSize >> (8 * i));
    file[10 + i] = static_cast<uint8_t>(pixelOffset >> (8 * i));
  }
  file.insert(file.end(), format.begin(), format.end());
  file.insert(file.end(), chunk.data, chunk.data + chunk.size);
  return parseBitmap(file.data(), file.size(), out, error);
}

// The first stream's frames of the movie list: "00db" uncompressed, "00dc" as the format says.
bool readFrames(const Chunk& movi, const std::vector<uint8_t>& format, AviClip& out, std::string& error) {
  ChunkReader frames = listBody(movi);
  Chunk chunk;
  while (frames.next(chunk)) {
    if (!idIs(chunk.id, "00db") && !idIs(chunk.id, "00dc")) continue;
    if (out.frames.size() == kMaxClipFrames) {
      error = "AVI file of more than " + std::to_string(kMaxClipFrames) + " frames";
      return false;
    }
    // Every frame has the stream's one format, so each decodes to as many bytes as the first.
    if (!out.frames.empty() &&
        (out.frames.size() + 1) * out.frames.front().decodedBytes() > kMaxDecodedPictureBytes) {
      error = "AVI frames of more than " + std::to_string(kMaxDecodedPictureBytes >> 20) + " MiB decoded";
      return false;
    }
    Bitmap frame;
    if (!decodeFrame(format, chunk, frame, error)) {
      error = "AVI frame " + std::to_string(out.frames.size()) + ": " + error;
      return false;
    }
    out.frames.push_back(std::move(frame));
  }
  if (frames.truncated()) {
    error = "AVI frame list truncated";
    return false;
  }
  return true;
}

}  // namespace

bool parseAvi(const uint8_t* data, size_t size, AviClip& out, std::string& error) {
  out = AviClip{};
  if (size < kRiffHeaderSize || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "AVI ", 4) != 0) {
    error = "not a RIFF AVI file";
    return false;
  }
  uint32_t riffSize = 0;
  ByteReader(data + 4, 4).u32(riffSize);
  const size_t bodySize = std::min<size_t>(riffSize < 4 ? 0 : riffSize - 4, size - kRiffHeaderSize);
  ChunkReader top(data + kRiffHeaderSize, bodySize);
  std::vector<uint8_t> format;
  std::optional<Chunk> movi;
  Chunk chunk;
  while (top.next(chunk)) {
    if (isList(chunk, "movi")) movi = chunk;
    if (isList(chunk, "hdrl") && !readHeaderList(chunk, out, format, error)) return false;
  }
  if (top.truncated()) {
    error = "AVI file truncated";
    return false;
  }
  if (format.empty()) {
    error = "AVI file without a video stream";
    return false;
  }
  if (movi && !readFrames(*movi, format, out, error)) return false;
  if (out.frames.empty()) {
    error = "AVI file without frames";
    return false;
  }
  return true;
}

bool loadAviFile(const std::wstring& path, AviClip& out, std::string& error) {
  std::vector<uint8_t> bytes;
  if (!readPictureFile(path, bytes, error) || !parseAvi(bytes.data(), bytes.size(), out, error)) {
    error = platform::toUtf8(path) + ": " + error;
    return false;
  }
  return true;
}

}  // namespace ui
