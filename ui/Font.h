#pragma once
// Fonts as the dialogs ask for them (a logical font: height, weight, italic, character set,
// face) and the measurement that lays dialogs out. Every backend measures through a
// FontMetrics; the same font file at the same size must give the same numbers everywhere.
#include <cstdint>
#include <string>
#include <string_view>

namespace ui {

constexpr int32_t kFontWeightNormal = 400;
constexpr int32_t kFontWeightBold = 700;
constexpr uint8_t kDefaultCharset = 1;

struct LogicalFont {
  // Negative: the character (em) height in pixels; positive: the cell height (ascent + descent).
  int32_t height = 0;
  int32_t weight = kFontWeightNormal;
  bool italic = false;
  uint8_t charset = kDefaultCharset;
  std::wstring face;
  bool operator==(const LogicalFont&) const = default;
};

// The bold variant of a dialog font, for headings; tall also makes it 1.5 times as high
// (cut towards zero).
LogicalFont headingFont(const LogicalFont& dialogFont, bool tall);

struct TextMeasure {
  int32_t height = 0;  // the font's text height: ascent + descent in pixels
  int32_t width = 0;   // the advance of the text in pixels, without kerning
};

class FontMetrics {
 public:
  virtual ~FontMetrics() = default;
  // False when no font can be made for the logical font.
  virtual bool measure(const LogicalFont& font, std::wstring_view text, TextMeasure& out) = 0;
};

}  // namespace ui
