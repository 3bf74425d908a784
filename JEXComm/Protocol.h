#pragma once
// The framed request/reply protocol that carries device traffic between the communication
// library and a printer's network interface (the simulated printer speaks it too).
//
// Every frame is an 8-byte header and a payload:
//   bytes 0-1  'J' 'X'
//   byte  2    protocol version (1)
//   byte  3    frame type
//   bytes 4-7  payload length, most significant byte first
// The host sends one request and waits for its reply before the next request on the same
// connection; the only request without a reply is FileData, which streams a file between
// FileBegin (answered by FileReady) and FileEnd (answered by FileResult).
//
// A printer's raw port would print whatever arrives, so this protocol has a port of its own.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace jexcomm {

constexpr uint16_t kDefaultPort = 9716;
constexpr uint8_t kProtocolVersion = 1;
constexpr size_t kHeaderSize = 8;

enum class FrameType : uint8_t {
  Hello = 0x01,      // empty; answered by HelloReply
  Ping = 0x02,       // empty; answered by Pong
  Command = 0x03,    // the device command bytes; answered by CommandReply
  FileBegin = 0x04,  // FileOffer; answered by FileReady or Error
  FileData = 0x05,   // the next bytes of the file; no answer
  FileEnd = 0x06,    // empty; answered by FileResult
  HelloReply = 0x81, // DeviceIdentity
  Pong = 0x82,       // empty
  CommandReply = 0x83,  // the device's reply bytes; empty when the device gave no reply
  FileReady = 0x84,  // empty
  FileResult = 0x86, // FileVerdict
  Error = 0xFF,      // a short text: the request could not be served
};

// Largest payloads; a longer frame is malformed. FileData chunks are at most this long.
constexpr uint32_t kMaxCommand = 4096;
constexpr uint32_t kMaxCommandReply = 65536;
constexpr uint32_t kMaxFileChunk = 256 * 1024;
constexpr uint32_t kMaxText = 255;

// Longest payload a frame of this type may carry; nullopt for an unknown type.
std::optional<uint32_t> maxPayload(uint8_t type);

enum class HeaderError { None, BadMagic, BadVersion, UnknownType, TooLong };

struct FrameHeader {
  FrameType type = FrameType::Error;
  uint32_t length = 0;
};

struct DecodedHeader {
  HeaderError error = HeaderError::None;
  FrameHeader header;
};

// Decodes exactly kHeaderSize bytes.
DecodedHeader decodeHeader(std::span<const uint8_t, kHeaderSize> bytes);
void encodeHeader(FrameType type, uint32_t length, std::span<uint8_t, kHeaderSize> out);
std::vector<uint8_t> encodeFrame(FrameType type, std::span<const uint8_t> payload = {});
const char* describe(HeaderError error);

struct Frame {
  FrameType type = FrameType::Error;
  std::vector<uint8_t> payload;
};

// A frame inside a FrameDecoder's buffer.
struct FrameView {
  FrameType type = FrameType::Error;
  std::span<const uint8_t> payload;
};

// Splits a received byte stream into frames, without copying them: bytes are received straight
// into its buffer (space, then commit) and frames are handed out where they lie. After an error
// it stays in error: the stream cannot be resynchronised and the connection has to go.
class FrameDecoder {
 public:
  enum class Status { NeedMore, Frame, Error };

  // Room for `size` more bytes at the end of the buffer; `commit` then says how many arrived.
  std::span<uint8_t> space(size_t size);
  void commit(size_t received);
  // Copies bytes in: space and commit in one.
  void feed(std::span<const uint8_t> bytes);
  // The next complete frame. Its payload stays valid until the next call of space or feed.
  Status next(FrameView& frame);
  HeaderError error() const { return error_; }
  size_t buffered() const { return end_ - begin_; }

 private:
  std::unique_ptr<uint8_t[]> data_;
  size_t capacity_ = 0;
  size_t begin_ = 0;  // first byte not yet handed out
  size_t end_ = 0;    // end of the received bytes
  HeaderError error_ = HeaderError::None;
};

// HelloReply: three texts, each one length byte and that many bytes of UTF-8.
struct DeviceIdentity {
  std::string name;
  std::string model;
  std::string serial;
};
std::vector<uint8_t> encodeIdentity(const DeviceIdentity& identity);
std::optional<DeviceIdentity> decodeIdentity(std::span<const uint8_t> payload);

// FileBegin: the file size (8 bytes, most significant first), then the file name as one
// length byte and that many bytes of UTF-8 (a bare name, not a path).
struct FileOffer {
  uint64_t size = 0;
  std::string name;
};
std::vector<uint8_t> encodeFileOffer(const FileOffer& offer);
std::optional<FileOffer> decodeFileOffer(std::span<const uint8_t> payload);

// FileResult: one verdict byte, then a short text for people.
enum class FileVerdict : uint8_t {
  Accepted = 0,
  BadChecksum = 1,   // the firmware's own checksum does not match
  BadFormat = 2,     // not a firmware image this device takes
  SizeMismatch = 3,  // the stream ended before or after the offered size
};
struct FileResult {
  FileVerdict verdict = FileVerdict::BadFormat;
  std::string text;
};
std::vector<uint8_t> encodeFileResult(const FileResult& result);
std::optional<FileResult> decodeFileResult(std::span<const uint8_t> payload);

// Error and texts generally: at most kMaxText bytes.
std::vector<uint8_t> encodeText(const std::string& text);
std::string decodeText(std::span<const uint8_t> payload);

}  // namespace jexcomm
