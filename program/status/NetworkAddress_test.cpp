/*
 * Checks the three answers of isNetworkAddress against entries written in many forms, one entry
 * per case.
 */
#include "program/status/NetworkAddress.h"

#include <gtest/gtest.h>

namespace {

TEST(NetworkAddress, ClassifiesEntries) {
  const struct {
    std::wstring text;
    int32_t expected;
  } cases[] = {
      {L"192.168.1.20", 1},
      {L"http://192.168.1.20", 1},
      {L"https://192.168.1.20", 1},
      {L"http://printer.example", 2},
      {L"printer.example", 0},
      {L"PRN1", 0},
      {L"", 0},
      {L"0.0.0.0", 0},
      {L"255.255.255.255", 0},
      {L"http://0.0.0.0", 2},
      // The classic parser's other forms.
      {L"127.2", 1},
      {L"0x7f.0.0.2", 1},
      {L"192.168.1.20 ", 1},
      {L" 192.168.1.20", 0},
      {L"192.168.1.300", 0},
      // A port of its own.
      {L"127.0.0.2:40123", 1},
      {L"http://127.0.0.2:9716", 1},
      {L"127.0.0.2:0", 0},
      {L"127.0.0.2:65536", 0},
      {L"127.0.0.2:", 0},
      {L"127.0.0.2:x", 0},
      {L":9716", 0},
      {L"printer:9716", 0},
      // Longer than the conversion allows.
      {L"1.2.3.4" + std::wstring(100, L' '), 0},
      {std::wstring(L"1.2.3.4\0x", 9), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(isNetworkAddress(c.text), c.expected) << "entry \"" << std::string(c.text.begin(), c.text.end()) << "\"";
}

}  // namespace
