#pragma once
// Font measurement without a display: the font file from fontconfig, the numbers from FreeType
// with hinting, as a dialog's text metrics count them. Text height: the font's Windows ascent
// and descent (OS/2 table, else the face's ascender and descender) scaled to the pixel size and
// rounded each; width: the sum of the hinted advances in whole pixels.
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "ui/Font.h"
#include "ui/FontFiles.h"

namespace ui {

class FreeTypeFontMetrics final : public FontMetrics {
 public:
  FreeTypeFontMetrics();
  ~FreeTypeFontMetrics() override;
  FreeTypeFontMetrics(const FreeTypeFontMetrics&) = delete;
  FreeTypeFontMetrics& operator=(const FreeTypeFontMetrics&) = delete;

  bool measure(const LogicalFont& font, std::wstring_view text, TextMeasure& out) override;
  // The file a font resolves to, for reports and for backends that must draw with the same file.
  bool fontFile(const LogicalFont& font, FontFile& out);
  // Whether the font's file draws strokes heavier than the regular weight of its face: a bold
  // file may carry bold metrics over regular outlines, and then the drawing has to embolden.
  bool hasHeavierStrokes(const LogicalFont& font);

 private:
  struct Face;
  Face* faceFor(const LogicalFont& font);
  // The width of the stem of "l" as a share of the em, 0 when the face has none.
  double stemShare(const LogicalFont& font);

  std::mutex lock_;
  void* library_ = nullptr;
  std::map<std::string, std::unique_ptr<Face>> faces_;  // by file and index
  std::map<std::wstring, FontFile> files_;              // by face, weight and slant
};

}  // namespace ui
