#pragma once
// Where a dialog draws during a paint cycle, in the window's client coordinates.
#include "ui/Bitmap.h"
#include "ui/Geometry.h"

namespace ui {

class Canvas {
 public:
  virtual ~Canvas() = default;
  // Copies the picture's top-left width x height pixels to (x, y), clipped to the picture.
  virtual void drawBitmap(const Bitmap& bitmap, int x, int y, int width, int height) = 0;
  virtual void fillRect(const Rect& rect, Color color) = 0;
};

}  // namespace ui
