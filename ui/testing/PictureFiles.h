#pragma once
// Builds bitmap files and AVI clips in memory with whatever header a test needs, hostile ones
// included (a height of INT32_MIN, sides past the bounds, hundreds of frames, no frame time).
#include <cstddef>
#include <cstdint>
#include <vector>

namespace ui::testing {

// The 40-byte info header of an uncompressed device-independent bitmap.
std::vector<uint8_t> bitmapInfo(int32_t width, int32_t height, uint16_t bits);
// A bitmap file: file header, info header, `palette` (four bytes an entry) and `rows` as stored
// (bottom-up unless the height is negative).
std::vector<uint8_t> bitmapFile(int32_t width, int32_t height, uint16_t bits, const std::vector<uint8_t>& palette,
                                const std::vector<uint8_t>& rows);
// A RIFF AVI of one video stream in `format` (an info header and its palette) and `frames`
// copies of `frame` as its uncompressed frames.
std::vector<uint8_t> aviFile(uint32_t frameMicroseconds, const std::vector<uint8_t>& format, size_t frames,
                             const std::vector<uint8_t>& frame);

}  // namespace ui::testing
