#pragma once
// Dialog units and pixels. A template measures in dialog units: a quarter of the font's average
// letter width across, an eighth of its text height down. The base units come from the font's
// text height and the width of the 52 Latin letters.
#include <string>

#include "ui/DialogTemplate.h"
#include "ui/Font.h"
#include "ui/Geometry.h"

namespace ui {

// Every dialog is laid out at this resolution, so it lines up with its background picture.
constexpr double kLayoutDpi = 96.0;
constexpr const wchar_t* kBaseUnitLetters = L"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
// The font of a template without a font block.
constexpr uint16_t kDefaultPointSize = 8;
constexpr const wchar_t* kDefaultFace = L"Tahoma";

struct BaseUnits {
  int x = 0;
  int y = 0;
};

// The template's own font (or 8-point Tahoma) at a resolution: height minus the integer part of
// points x dpi / 72 + 0.5; a point size above 0x7FFF is negated first.
LogicalFont templateFont(const DialogTemplate& dialog, double dpi);
// False when the font cannot be measured or measures as nothing.
bool measureBaseUnits(FontMetrics& metrics, const LogicalFont& font, BaseUnits& out);
int horizontalPixels(int dialogUnits, const BaseUnits& units);
int verticalPixels(int dialogUnits, const BaseUnits& units);
// An item's rectangle in the window's client coordinates.
Rect itemRect(const DialogItem& item, const BaseUnits& units);

}  // namespace ui
