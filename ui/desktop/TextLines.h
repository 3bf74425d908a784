#pragma once
// Breaks a control's text into the lines a static text or a multi-line edit shows: at line
// feeds, and where a line would grow wider than the control, after a space or between two
// Chinese or Japanese characters (written without spaces; Korean breaks at its spaces). A word
// wider than the control is cut where it no longer fits.
#include <functional>
#include <string>
#include <vector>

namespace ui::desktop {

// The pixel width of a UTF-8 text in the font being drawn with.
using MeasureText = std::function<int(const std::string&)>;

std::vector<std::string> wrapText(const std::wstring& text, int width, const MeasureText& measure);
// A button's or a static text's label without the '&' that marks the mnemonic ("&&" shows one).
std::wstring withoutMnemonic(const std::wstring& text);

}  // namespace ui::desktop
