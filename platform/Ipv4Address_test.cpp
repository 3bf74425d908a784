#include "platform/Ipv4Address.h"

#include <gtest/gtest.h>

#include <string>

namespace platform {
namespace {

TEST(Ipv4Address, TakesTheClassicForms) {
  const struct {
    std::string text;
    std::optional<uint32_t> expected;
  } cases[] = {
      {"192.168.1.20", 0xC0A80114},
      {"127.2", 0x7F000002},
      {"10.65536", 0x0A010000},
      {"3232235796", 0xC0A80114},
      {"0x7f.0.0.2", 0x7F000002},
      {"010.0.0.1", 0x08000001},
      {"0.0.0.0", 0},
      {"255.255.255.255", 0xFFFFFFFF},
      {"192.168.1.20 and more", 0xC0A80114},
      {" 192.168.1.20", std::nullopt},
      {"192.168.1.300", std::nullopt},
      {"1.2.3.4.5", std::nullopt},
      {"09.1.1.1", std::nullopt},
      {"1.2.3.", std::nullopt},
      {"printer", std::nullopt},
      {"", std::nullopt},
      {std::string("1.2.3.4\0", 8), std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parseIpv4Address(c.text), c.expected) << "\"" << c.text << "\"";
}

}  // namespace
}  // namespace platform
