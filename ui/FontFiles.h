#pragma once
// Finds the font file for a dialog's face through fontconfig. The Windows faces that templates
// name map to installed families: the Tahoma-metric font for the Western shell faces, Noto CJK
// for the East Asian ones. The Wine font directory is added to the search when it exists,
// because that is where Debian installs the Tahoma-metric font.
#include <string>

#include "ui/Font.h"

namespace ui {

struct FontFile {
  std::string path;
  int index = 0;       // the face within a collection
  std::string family;  // the family fontconfig matched
};

// The fontconfig family asked for a template face ("MS Shell Dlg" -> "Tahoma").
std::string fontFamilyFor(const std::wstring& face);
// False when fontconfig cannot be initialised or matches nothing.
bool findFontFile(const LogicalFont& font, FontFile& out);
// Adds the font directories that findFontFile searches beyond the system's to fontconfig's
// current configuration, so that a backend drawing through the system's font layer finds the
// same files.
void shareFontDirectories();

}  // namespace ui
