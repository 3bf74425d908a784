#pragma once
// Font metrics with round numbers, for tests of layout arithmetic: text height |h| + 2 and every
// character |h| / 2 + 1 wide for a font of height h, so 8-point fonts at 96 dpi (-11) give base
// units 6 x 13. Keeps the last font it was asked to measure.
#include <cstdlib>

#include "ui/Font.h"

namespace ui::testing {

class FixedFontMetrics final : public FontMetrics {
 public:
  bool measure(const LogicalFont& font, std::wstring_view text, TextMeasure& out) override {
    lastFont = font;
    const int pixels = std::abs(font.height);
    out.height = pixels + 2;
    out.width = static_cast<int32_t>(text.size()) * (pixels / 2 + 1);
    return pixels > 0;
  }
  LogicalFont lastFont;
};

}  // namespace ui::testing
