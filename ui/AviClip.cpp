#include "ui/AviClip.h"

#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/Text.h"
#include "ui/ByteReader.h"

namespace ui {

namespace {

constexpr size_t kBitmapFileHeaderSize = 14;

struct Chunk {
  char id[4];
  const uint8_t* data;
  uint32_t size;
};

bool idIs(const char* id, const char* code) { return std::memcmp(id, code, 4) == 0; }

// The chunks of a RIFF list body in order; false when one runs past the body.
bool readChunks(const uint8_t* data, size_t size, std::vector<Chunk>& out) {
  ByteReader in(data, size);
  while (in.remaining() >= 8) {
    Chunk chunk{};
    std::memcpy(chunk.id, in.here(), 4);
    in.skip(4);
    in.u32(chunk.size);
    if (chunk.size > in.remaining()) return false;
    chunk.data = in.here();
    out.push_back(chunk);
    // Chunks are padded to an even length; the padding of the last one may be missing.
    if (!in.skip(chunk.size + (chunk.size & 1)) && !in.skip(chunk.size)) return false;
  }
  return true;
}

// A list chunk's type and body.
bool isList(const Chunk& chunk, const char* type) {
  return idIs(chunk.id, "LIST") && chunk.size >= 4 && std::memcmp(chunk.data, type, 4) == 0;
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

}  // namespace

bool parseAvi(const uint8_t* data, size_t size, AviClip& out, std::string& error) {
  out = AviClip{};
  if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "AVI ", 4) != 0) {
    error = "not a RIFF AVI file";
    return false;
  }
  ByteReader header(data + 4, 4);
  uint32_t riffSize = 0;
  header.u32(riffSize);
  const size_t bodySize = std::min<size_t>(riffSize < 4 ? 0 : riffSize - 4, size - 12);
  std::vector<Chunk> top;
  if (!readChunks(data + 12, bodySize, top)) {
    error = "AVI file truncated";
    return false;
  }
  std::vector<uint8_t> format;
  const Chunk* movi = nullptr;
  for (const Chunk& chunk : top) {
    if (isList(chunk, "movi")) movi = &chunk;
    if (!isList(chunk, "hdrl")) continue;
    std::vector<Chunk> headers;
    if (!readChunks(chunk.data + 4, chunk.size - 4, headers)) {
      error = "AVI header list truncated";
      return false;
    }
    for (const Chunk& h : headers) {
      if (idIs(h.id, "avih") && h.size >= 4) {
        ByteReader avih(h.data, h.size);
        avih.u32(out.frameMicroseconds);
      }
      if (!isList(h, "strl") || !format.empty()) continue;
      std::vector<Chunk> stream;
      if (!readChunks(h.data + 4, h.size - 4, stream)) {
        error = "AVI stream header truncated";
        return false;
      }
      bool video = false;
      for (const Chunk& s : stream) {
        if (idIs(s.id, "strh") && s.size >= 4 && std::memcmp(s.data, "vids", 4) == 0) video = true;
        if (idIs(s.id, "strf") && video) format.assign(s.data, s.data + s.size);
      }
    }
  }
  if (format.empty()) {
    error = "AVI file without a video stream";
    return false;
  }
  if (movi == nullptr) {
    error = "AVI file without frames";
    return false;
  }
  std::vector<Chunk> frames;
  if (!readChunks(movi->data + 4, movi->size - 4, frames)) {
    error = "AVI frame list truncated";
    return false;
  }
  for (const Chunk& chunk : frames) {
    // The first stream's frames: "00db" uncompressed, "00dc" as the format says.
    if (!idIs(chunk.id, "00db") && !idIs(chunk.id, "00dc")) continue;
    Bitmap frame;
    if (!decodeFrame(format, chunk, frame, error)) {
      error = "AVI frame " + std::to_string(out.frames.size()) + ": " + error;
      return false;
    }
    out.frames.push_back(std::move(frame));
  }
  if (out.frames.empty()) {
    error = "AVI file without frames";
    return false;
  }
  return true;
}

bool loadAviFile(const std::wstring& path, AviClip& out, std::string& error) {
  std::ifstream in(platform::toUtf8(path), std::ios::binary);
  if (!in) {
    error = platform::toUtf8(path) + ": cannot be opened";
    return false;
  }
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (!parseAvi(bytes.data(), bytes.size(), out, error)) {
    error = platform::toUtf8(path) + ": " + error;
    return false;
  }
  return true;
}

}  // namespace ui
