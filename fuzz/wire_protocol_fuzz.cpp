// The wire protocol's decoders: any byte stream, received in pieces of any size, is split into
// frames no longer than their type allows, and every payload decoder takes any payload without
// a crash; what a decoder accepts encodes back to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

#include "JEXComm/Protocol.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

void decodePayload(const jexcomm::FrameView& frame) {
  using namespace jexcomm;
  std::optional<uint32_t> limit = maxPayload(static_cast<uint8_t>(frame.type));
  check(limit && frame.payload.size() <= *limit);
  std::vector<uint8_t> bytes(frame.payload.begin(), frame.payload.end());
  if (auto identity = decodeIdentity(bytes)) check(encodeIdentity(*identity) == bytes);
  if (auto offer = decodeFileOffer(bytes)) check(encodeFileOffer(*offer) == bytes);
  if (auto result = decodeFileResult(bytes)) check(encodeFileResult(*result) == bytes);
  check(decodeText(bytes).size() <= kMaxText);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte sets the size of the pieces the stream arrives in.
  const size_t piece = 1 + data[0] * 64u;
  std::span<const uint8_t> stream(data + 1, size - 1);

  jexcomm::FrameDecoder decoder;
  bool failed = false;
  for (size_t pos = 0; pos < stream.size() && !failed;) {
    size_t n = std::min(piece, stream.size() - pos);
    std::span<uint8_t> room = decoder.space(n);
    std::memcpy(room.data(), stream.data() + pos, n);
    decoder.commit(n);
    pos += n;
    jexcomm::FrameView frame;
    for (;;) {
      jexcomm::FrameDecoder::Status status = decoder.next(frame);
      if (status == jexcomm::FrameDecoder::Status::NeedMore) break;
      if (status == jexcomm::FrameDecoder::Status::Error) {
        check(decoder.error() != jexcomm::HeaderError::None);
        failed = true;
        break;
      }
      decodePayload(frame);
    }
  }
  if (stream.size() >= jexcomm::kHeaderSize) {
    jexcomm::decodeHeader(std::span<const uint8_t, jexcomm::kHeaderSize>(stream.data(), jexcomm::kHeaderSize));
  }
  return 0;
}
