#include "ui/Font.h"

namespace ui {

LogicalFont headingFont(const LogicalFont& dialogFont, bool tall) {
  LogicalFont heading = dialogFont;
  heading.weight = kFontWeightBold;
  if (tall) heading.height = static_cast<int32_t>(dialogFont.height * 1.5);
  return heading;
}

}  // namespace ui
