#pragma once
// What the non-interactive mode shows: UTF-8 lines on the standard output, each flushed at once
// so that a script or a log collector sees it as it happens. On a terminal one line at a time
// can be redrawn in place (the progress bar); anywhere else (a pipe, a file) every line stands on
// its own and the output holds no control character at all. Safe to call from several threads:
// each call's bytes stay together.
#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

namespace nogui {

class Console {
 public:
  explicit Console(bool terminal) : terminal_(terminal) {}
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // Whether the process's standard output is a terminal.
  static bool standardOutputIsTerminal();

  bool isTerminal() const { return terminal_; }
  // Ends a line drawn in place, then writes `text` and a line end.
  void writeLine(const std::wstring& text);
  // On a terminal: replaces the line drawn in place (or starts one). Elsewhere: does nothing.
  void drawInPlace(const std::wstring& text);
  // Ends a line drawn in place, if there is one.
  void endInPlace();
  // On a terminal: replaces the block of lines kept below everything else (none erases it);
  // every line written meanwhile goes above the block, which is drawn again under it. Each
  // change is one write, so a line is never split by another. Elsewhere: does nothing.
  void drawBlock(const std::vector<std::wstring>& lines);

 private:
  void endLineInPlace();
  void put(const std::string& bytes);
  // The bytes that take the block off the screen, and those that draw it.
  std::string eraseBlock() const;
  std::string blockText() const;

  bool terminal_;
  std::mutex mutex_;
  bool inPlace_ = false;
  size_t inPlaceWidth_ = 0;
  std::vector<std::wstring> block_;
};

// `text` with every control character (C0, DEL, C1) replaced by "?": device names and versions
// come from the network and must not steer the terminal or break a script's lines.
std::wstring printable(const std::wstring& text);

}  // namespace nogui
