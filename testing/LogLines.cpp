#include "testing/LogLines.h"

#include <algorithm>
#include <sstream>

namespace jex_testing {

namespace {

constexpr size_t kMessageColumn = 50;

}  // namespace

std::vector<std::string> logMessages(const std::string& logText) {
  std::vector<std::string> messages;
  std::istringstream lines(logText);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string message = line.size() > kMessageColumn ? line.substr(kMessageColumn) : std::string();
    const size_t start = message.find_first_not_of(' ');
    messages.push_back(start == std::string::npos ? std::string() : message.substr(start));
  }
  return messages;
}

size_t countMessage(const std::vector<std::string>& messages, const std::string& message) {
  return static_cast<size_t>(std::count(messages.begin(), messages.end(), message));
}

}  // namespace jex_testing
