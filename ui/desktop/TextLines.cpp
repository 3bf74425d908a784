#include "ui/desktop/TextLines.h"

#include "platform/Text.h"

namespace ui::desktop {

namespace {

bool isHangul(wchar_t c) {
  return (c >= 0x1100 && c <= 0x11FF) || (c >= 0x3130 && c <= 0x318F) || (c >= 0xAC00 && c <= 0xD7AF);
}

// Chinese and Japanese characters: a line may end between any two of them. Korean is written
// with spaces between words and breaks only there.
bool breaksAnywhere(wchar_t c) {
  return ((c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF)) &&
         !isHangul(c);
}

// Punctuation that must not start a line.
bool closesLine(wchar_t c) {
  return c == L'\u3001' || c == L'\u3002' || c == L'\uFF0C' || c == L'\uFF0E' || c == L'\u300D' ||
         c == L'\u300F' || c == L'\uFF09' || c == L'\uFF01' || c == L'\uFF1F' || c == L'\uFF1A';
}

// May the line end between text[i - 1] and text[i]?
bool canBreakBefore(const std::wstring& text, size_t i) {
  if (i == 0 || closesLine(text[i])) return false;
  return text[i - 1] == L' ' || breaksAnywhere(text[i - 1]) || breaksAnywhere(text[i]);
}

std::wstring trimTrailingSpaces(std::wstring line) {
  while (!line.empty() && line.back() == L' ') line.pop_back();
  return line;
}

void wrapParagraph(const std::wstring& paragraph, int width, const MeasureText& measure,
                   std::vector<std::string>& out) {
  size_t start = 0;
  while (start < paragraph.size()) {
    size_t end = start + 1;
    size_t lastBreak = std::wstring::npos;
    while (end < paragraph.size()) {
      if (canBreakBefore(paragraph, end)) lastBreak = end;
      const std::wstring candidate = trimTrailingSpaces(paragraph.substr(start, end + 1 - start));
      if (measure(platform::toUtf8(candidate)) > width) break;
      ++end;
    }
    if (end < paragraph.size() && lastBreak != std::wstring::npos && lastBreak > start) end = lastBreak;
    out.push_back(platform::toUtf8(trimTrailingSpaces(paragraph.substr(start, end - start))));
    start = end;
    while (start < paragraph.size() && paragraph[start] == L' ') ++start;
  }
}

}  // namespace

std::vector<std::string> wrapText(const std::wstring& text, int width, const MeasureText& measure) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(L'\n', start);
    if (end == std::wstring::npos) end = text.size();
    std::wstring paragraph = text.substr(start, end - start);
    if (!paragraph.empty() && paragraph.back() == L'\r') paragraph.pop_back();
    if (paragraph.empty()) {
      lines.emplace_back();
    } else {
      wrapParagraph(paragraph, width, measure, lines);
    }
    start = end + 1;
  }
  return lines;
}

std::wstring withoutMnemonic(const std::wstring& text) {
  std::wstring out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == L'&' && i + 1 < text.size()) ++i;
    out.push_back(text[i]);
  }
  return out;
}

}  // namespace ui::desktop
