#include "JEXComm/Endpoint.h"

#include <gtest/gtest.h>

#include "JEXComm/Protocol.h"

namespace jexcomm {
namespace {

TEST(Endpoint, ParsesTheFormsPeopleType) {
  struct Case {
    const wchar_t* text;
    const char* host;
    uint16_t port;
  };
  const Case cases[] = {
      {L"127.0.0.2", "127.0.0.2", kDefaultPort},
      {L"127.0.0.2:9180", "127.0.0.2", 9180},
      {L"  127.0.0.2:1 \t", "127.0.0.2", 1},
      {L"http://127.0.0.2", "127.0.0.2", kDefaultPort},
      {L"HTTPS://printer-3.local:65535/", "printer-3.local", 65535},
  };
  for (const Case& c : cases) {
    std::optional<HostPort> parsed = parseHostPort(c.text);
    ASSERT_TRUE(parsed) << c.text;
    EXPECT_EQ(parsed->host, c.host);
    EXPECT_EQ(parsed->port, c.port);
  }
  for (const wchar_t* bad : {L"", L"   ", L":9180", L"127.0.0.2:", L"127.0.0.2:0", L"127.0.0.2:65536",
                             L"127.0.0.2:9x", L"127.0.0.2:1:2", L"a b", L"host/path", L"[::1]:80", L"h\u00e9te"}) {
    EXPECT_FALSE(parseHostPort(bad)) << bad;
  }
}

TEST(Endpoint, ResolvesNumericFormsAtOnce) {
  struct Case {
    const char* host;
    uint32_t address;
  };
  const Case cases[] = {{"127.0.0.2", 0x7F000002}, {"127.2", 0x7F000002}, {"0x7F000003", 0x7F000003}};
  for (const Case& c : cases) {
    std::optional<Endpoint> endpoint = resolve({c.host, 9180}, std::chrono::milliseconds(0));
    ASSERT_TRUE(endpoint) << c.host;
    EXPECT_EQ(endpoint->address, c.address);
    EXPECT_EQ(endpoint->port, 9180);
  }
  EXPECT_EQ(resolve({"127.0.0.2", 9180}, std::chrono::milliseconds(0))->text(), "127.0.0.2:9180");
  // Neither the all-zero nor the all-ones address names a device.
  EXPECT_FALSE(resolve({"0.0.0.0", 9180}, std::chrono::milliseconds(0)));
  EXPECT_FALSE(resolve({"255.255.255.255", 9180}, std::chrono::milliseconds(0)));
}

TEST(Endpoint, ResolvesLocalhostByName) {
  std::optional<Endpoint> endpoint = resolve({"localhost", 9180}, std::chrono::milliseconds(2000));
  ASSERT_TRUE(endpoint);
  EXPECT_EQ(endpoint->address >> 24, 127u);
}

}  // namespace
}  // namespace jexcomm
