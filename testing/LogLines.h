#pragma once
// The log file read back: each line's component and message without its time stamp, padding and
// indentation ("2009/03/05-14:07:09.042 " + component padded to 25 + " " + indentation + message).
#include <cstddef>
#include <string>
#include <vector>

namespace jex_testing {

struct LogLine {
  std::string component;
  std::string message;
};

std::vector<LogLine> logLines(const std::string& logText);

// The messages of logLines.
std::vector<std::string> logMessages(const std::string& logText);

// How many messages equal `message`.
size_t countMessage(const std::vector<std::string>& messages, const std::string& message);

}  // namespace jex_testing
