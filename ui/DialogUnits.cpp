#include "ui/DialogUnits.h"

namespace ui {

namespace {
constexpr int kMaxPointSize = 0x7FFF;
constexpr int kLettersPerCase = 26;
}  // namespace

LogicalFont templateFont(const DialogTemplate& dialog, double dpi) {
  int points = kDefaultPointSize;
  LogicalFont font;
  font.face = kDefaultFace;
  if (dialog.hasFont) {
    points = dialog.font.pointSize;
    font.weight = dialog.font.weight;
    font.italic = dialog.font.italic != 0;
    font.face = dialog.font.typeface;
  }
  if (points < 0 || points > kMaxPointSize) points = -points;
  font.height = -static_cast<int32_t>(points * dpi / 72 + 0.5);
  font.charset = kDefaultCharset;
  return font;
}

bool measureBaseUnits(FontMetrics& metrics, const LogicalFont& font, BaseUnits& out) {
  TextMeasure measure;
  if (!metrics.measure(font, kBaseUnitLetters, measure) || measure.height <= 0 || measure.width <= 0) return false;
  out.y = measure.height;
  out.x = (measure.width / kLettersPerCase + 1) / 2;
  return true;
}

int horizontalPixels(int dialogUnits, const BaseUnits& units) {
  return static_cast<int>(dialogUnits * units.x / 4.0 + 0.5);
}

int verticalPixels(int dialogUnits, const BaseUnits& units) {
  return static_cast<int>(dialogUnits * units.y / 8.0 + 0.5);
}

Rect itemRect(const DialogItem& item, const BaseUnits& units) {
  const int x = horizontalPixels(item.x, units);
  const int y = verticalPixels(item.y, units);
  return Rect{x, y, x + horizontalPixels(item.cx, units), y + verticalPixels(item.cy, units)};
}

}  // namespace ui
