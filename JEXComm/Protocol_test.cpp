#include "JEXComm/Protocol.h"

#include <gtest/gtest.h>

namespace jexcomm {
namespace {

std::span<const uint8_t, kHeaderSize> headerOf(const std::vector<uint8_t>& frame) {
  return std::span<const uint8_t, kHeaderSize>(frame.data(), kHeaderSize);
}

TEST(Protocol, HeaderRoundTrip) {
  std::vector<uint8_t> payload{1, 2, 3};
  std::vector<uint8_t> frame = encodeFrame(FrameType::Command, payload);
  ASSERT_EQ(frame.size(), kHeaderSize + 3);
  EXPECT_EQ(frame[0], 'J');
  EXPECT_EQ(frame[1], 'X');
  DecodedHeader decoded = decodeHeader(headerOf(frame));
  EXPECT_EQ(decoded.error, HeaderError::None);
  EXPECT_EQ(decoded.header.type, FrameType::Command);
  EXPECT_EQ(decoded.header.length, 3u);
}

TEST(Protocol, MalformedHeaders) {
  struct Case {
    std::vector<uint8_t> bytes;
    HeaderError error;
  };
  const Case cases[] = {
      {{'j', 'X', 1, 0x03, 0, 0, 0, 1}, HeaderError::BadMagic},
      {{'J', 'X', 2, 0x03, 0, 0, 0, 1}, HeaderError::BadVersion},
      {{'J', 'X', 1, 0x07, 0, 0, 0, 0}, HeaderError::UnknownType},
      {{'J', 'X', 1, 0x02, 0, 0, 0, 1}, HeaderError::TooLong},             // a ping carries nothing
      {{'J', 'X', 1, 0x03, 0, 0, 0x10, 0x01}, HeaderError::TooLong},       // command of 4097 bytes
      {{'J', 'X', 1, 0x05, 0, 0x04, 0, 0x01}, HeaderError::TooLong},       // file chunk over 256 KiB
      {{'J', 'X', 1, 0x83, 0xFF, 0xFF, 0xFF, 0xFF}, HeaderError::TooLong},  // 4 GiB reply
  };
  for (const Case& c : cases) {
    EXPECT_EQ(decodeHeader(headerOf(c.bytes)).error, c.error) << describe(c.error);
  }
}

TEST(Protocol, DecoderSplitsAStreamFedByteByByte) {
  std::vector<uint8_t> stream = encodeFrame(FrameType::Ping);
  std::vector<uint8_t> command = encodeFrame(FrameType::Command, std::vector<uint8_t>{0xA5, 0x00});
  stream.insert(stream.end(), command.begin(), command.end());

  FrameDecoder decoder;
  std::vector<Frame> frames;
  for (uint8_t b : stream) {
    decoder.feed(std::span<const uint8_t>(&b, 1));
    FrameView frame;
    while (decoder.next(frame) == FrameDecoder::Status::Frame) {
      frames.push_back({frame.type, std::vector<uint8_t>(frame.payload.begin(), frame.payload.end())});
    }
  }
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0].type, FrameType::Ping);
  EXPECT_TRUE(frames[0].payload.empty());
  EXPECT_EQ(frames[1].type, FrameType::Command);
  EXPECT_EQ(frames[1].payload, (std::vector<uint8_t>{0xA5, 0x00}));
  EXPECT_EQ(decoder.buffered(), 0u);
}

TEST(Protocol, DecoderStaysInErrorAfterGarbage) {
  FrameDecoder decoder;
  std::vector<uint8_t> garbage{'G', 'E', 'T', ' ', '/', ' ', 'H', 'T', 'T', 'P'};
  decoder.feed(garbage);
  FrameView frame;
  EXPECT_EQ(decoder.next(frame), FrameDecoder::Status::Error);
  EXPECT_EQ(decoder.error(), HeaderError::BadMagic);
  decoder.feed(encodeFrame(FrameType::Ping));
  EXPECT_EQ(decoder.next(frame), FrameDecoder::Status::Error);
}

TEST(Protocol, DecoderReceivesInPlaceAcrossManyLargeFrames) {
  // Frames of the largest size received in pieces that never line up with them.
  std::vector<uint8_t> stream;
  for (int i = 0; i < 5; ++i) {
    std::vector<uint8_t> chunk(kMaxFileChunk, static_cast<uint8_t>(i));
    std::vector<uint8_t> frame = encodeFrame(FrameType::FileData, chunk);
    stream.insert(stream.end(), frame.begin(), frame.end());
  }
  FrameDecoder decoder;
  int seen = 0;
  for (size_t pos = 0; pos < stream.size();) {
    size_t n = std::min<size_t>(100000, stream.size() - pos);
    std::span<uint8_t> room = decoder.space(n);
    std::copy(stream.begin() + static_cast<std::ptrdiff_t>(pos), stream.begin() + static_cast<std::ptrdiff_t>(pos + n), room.begin());
    decoder.commit(n);
    pos += n;
    FrameView frame;
    while (decoder.next(frame) == FrameDecoder::Status::Frame) {
      ASSERT_EQ(frame.payload.size(), kMaxFileChunk);
      EXPECT_EQ(frame.payload.front(), seen);
      EXPECT_EQ(frame.payload.back(), seen);
      ++seen;
    }
  }
  EXPECT_EQ(seen, 5);
  EXPECT_EQ(decoder.buffered(), 0u);
}

TEST(Protocol, PayloadsRoundTrip) {
  DeviceIdentity identity{"M612@127.0.0.2:9716", "M612", "SIM7F0000022604"};
  std::optional<DeviceIdentity> back = decodeIdentity(encodeIdentity(identity));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->name, identity.name);
  EXPECT_EQ(back->model, identity.model);
  EXPECT_EQ(back->serial, identity.serial);

  std::optional<FileOffer> offer = decodeFileOffer(encodeFileOffer({8u << 20, "flash.fls"}));
  ASSERT_TRUE(offer);
  EXPECT_EQ(offer->size, 8u << 20);
  EXPECT_EQ(offer->name, "flash.fls");

  std::optional<FileResult> result = decodeFileResult(encodeFileResult({FileVerdict::BadChecksum, "no"}));
  ASSERT_TRUE(result);
  EXPECT_EQ(result->verdict, FileVerdict::BadChecksum);
  EXPECT_EQ(result->text, "no");
}

TEST(Protocol, MalformedPayloadsAreRejected) {
  std::vector<uint8_t> identity = encodeIdentity({"a", "b", "c"});
  EXPECT_FALSE(decodeIdentity(std::span(identity).first(identity.size() - 1)));  // cut short
  identity.push_back(0);
  EXPECT_FALSE(decodeIdentity(identity));  // trailing byte

  EXPECT_FALSE(decodeFileOffer(encodeFileOffer({1, ""})));          // no name
  EXPECT_FALSE(decodeFileOffer(encodeFileOffer({1, "../x.fls"})));  // a path, not a name
  EXPECT_FALSE(decodeFileOffer(std::vector<uint8_t>(8, 0)));        // no name byte at all

  EXPECT_FALSE(decodeFileResult(std::vector<uint8_t>{}));
  EXPECT_FALSE(decodeFileResult(std::vector<uint8_t>{9, 0}));  // unknown verdict
  EXPECT_FALSE(decodeFileResult(std::vector<uint8_t>{0, 5, 'a'}));
}

TEST(Protocol, TextsAreCutToTheirLimit) {
  std::string longName(400, 'n');
  std::optional<DeviceIdentity> back = decodeIdentity(encodeIdentity({longName, "", ""}));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->name.size(), kMaxText);
  EXPECT_EQ(encodeText(longName).size(), kMaxText);
}

}  // namespace
}  // namespace jexcomm
