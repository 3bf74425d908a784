#include "testing/LogLines.h"

#include <algorithm>
#include <sstream>

#include "platform/Trim.h"

namespace jex_testing {

namespace {

constexpr size_t kComponentColumn = 24;
constexpr size_t kComponentWidth = 25;
constexpr size_t kMessageColumn = kComponentColumn + kComponentWidth + 1;

// The part of `line` from `start` on, at most `length` characters; empty when the line is shorter.
std::string_view column(std::string_view line, size_t start, size_t length = std::string_view::npos) {
  return line.size() > start ? line.substr(start, length) : std::string_view();
}

}  // namespace

std::vector<LogLine> logLines(const std::string& logText) {
  std::vector<LogLine> lines;
  std::istringstream input(logText);
  for (std::string line; std::getline(input, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back({std::string(platform::trimBack(column(line, kComponentColumn, kComponentWidth), " ")),
                     std::string(platform::trimFront(column(line, kMessageColumn), " "))});
  }
  return lines;
}

std::vector<std::string> logMessages(const std::string& logText) {
  std::vector<std::string> messages;
  for (LogLine& line : logLines(logText)) messages.push_back(std::move(line.message));
  return messages;
}

size_t countMessage(const std::vector<std::string>& messages, const std::string& message) {
  return static_cast<size_t>(std::count(messages.begin(), messages.end(), message));
}

}  // namespace jex_testing
