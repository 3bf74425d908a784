#include "NoGuiUpdateMode/Console.h"

#include "Common/StandardOutput.h"
#include "platform/Console.h"
#include "platform/Text.h"

namespace nogui {

bool Console::standardOutputIsTerminal() { return platform::standardOutputIsTerminal(); }

void Console::writeLine(const std::wstring& text) {
  std::lock_guard<std::mutex> guard(mutex_);
  endLineInPlace();
  put(eraseBlock() + platform::toUtf8(printable(text)) + "\n" + blockText());
}

void Console::drawBlock(const std::vector<std::wstring>& lines) {
  if (!terminal_) return;
  std::lock_guard<std::mutex> guard(mutex_);
  endLineInPlace();
  const std::string erase = eraseBlock();
  block_.clear();
  for (const std::wstring& line : lines) block_.push_back(printable(line));
  put(erase + blockText());
}

std::string Console::eraseBlock() const {
  // Up to the block's first line, then clear to the end of the screen.
  if (block_.empty()) return "";
  return "\x1b[" + std::to_string(block_.size()) + "A\r\x1b[J";
}

std::string Console::blockText() const {
  std::string text;
  for (const std::wstring& line : block_) text += platform::toUtf8(line) + "\n";
  return text;
}

void Console::drawInPlace(const std::wstring& text) {
  if (!terminal_) return;
  std::lock_guard<std::mutex> guard(mutex_);
  const std::wstring line = printable(text);
  // Blanks over whatever the previous, longer drawing left behind.
  const size_t width = line.size();
  const std::wstring padding(inPlaceWidth_ > width ? inPlaceWidth_ - width : 0, L' ');
  put("\r" + platform::toUtf8(line + padding));
  inPlace_ = true;
  inPlaceWidth_ = width;
}

void Console::endInPlace() {
  std::lock_guard<std::mutex> guard(mutex_);
  endLineInPlace();
}

void Console::endLineInPlace() {
  if (!inPlace_) return;
  put("\n");
  inPlace_ = false;
  inPlaceWidth_ = 0;
}

void Console::put(const std::string& bytes) { writeStandardOutput(bytes); }

std::wstring printable(const std::wstring& text) {
  std::wstring result = text;
  for (wchar_t& c : result) {
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) c = L'?';
  }
  return result;
}

}  // namespace nogui
