#include "JEXComm/DeviceSources.h"

#include <arpa/inet.h>

#include "Common/CIniReader.h"
#include "JEXComm/Protocol.h"
#include "platform/Environment.h"
#include "platform/Text.h"
#include "platform/Trim.h"

namespace jexcomm {

namespace {

constexpr int kWidestScanPrefix = 22;

std::optional<uint32_t> decimal(std::wstring_view text, uint32_t max) {
  if (text.empty() || text.size() > 5) return std::nullopt;
  uint32_t value = 0;
  for (wchar_t c : text) {
    if (c < L'0' || c > L'9') return std::nullopt;
    value = value * 10 + static_cast<uint32_t>(c - L'0');
  }
  if (value > max) return std::nullopt;
  return value;
}

}  // namespace

std::vector<std::wstring> splitList(std::wstring_view text) {
  std::vector<std::wstring> items;
  size_t start = 0;
  while (start <= text.size()) {
    size_t comma = text.find(L',', start);
    std::wstring_view item = text.substr(start, comma == std::wstring_view::npos ? text.npos : comma - start);
    item = platform::trim(item, kAddressBlanks);
    if (!item.empty()) items.emplace_back(item);
    if (comma == std::wstring_view::npos) break;
    start = comma + 1;
  }
  return items;
}

std::vector<std::wstring> configuredDevices(const std::wstring& commonDirectory) {
  if (std::optional<std::wstring> list = platform::getEnvironmentVariable(L"JEXCOMM_DEVICES")) return splitList(*list);
  if (commonDirectory.empty()) return {};
  CIniReader ini;
  ini.setINIFileName(commonDirectory + L"devices.ini");
  std::vector<std::wstring> items;
  for (const std::wstring& value : ini.getKeyValue(L"Devices")) {
    std::wstring_view item = platform::trim(value, kAddressBlanks);
    if (!item.empty()) items.emplace_back(item);
  }
  return items;
}

std::optional<ScanRange> parseScanRange(std::wstring_view text) {
  text = platform::trim(text, kAddressBlanks);
  size_t slash = text.find(L'/');
  if (slash == std::wstring_view::npos) return std::nullopt;
  std::string address = platform::toUtf8(text.substr(0, slash));
  std::wstring_view rest = text.substr(slash + 1);
  size_t colon = rest.find(L':');
  std::optional<uint32_t> prefix = decimal(rest.substr(0, colon), 32);
  ScanRange range;
  range.port = kDefaultPort;
  if (colon != std::wstring_view::npos) {
    std::optional<uint32_t> port = decimal(rest.substr(colon + 1), 65535);
    if (!port || *port == 0) return std::nullopt;
    range.port = static_cast<uint16_t>(*port);
  }
  in_addr parsed{};
  if (!prefix || *prefix < kWidestScanPrefix || ::inet_pton(AF_INET, address.c_str(), &parsed) != 1) {
    return std::nullopt;
  }
  uint32_t base = ntohl(parsed.s_addr);
  uint32_t hostBits = 32 - *prefix;
  uint32_t mask = hostBits == 0 ? 0xFFFFFFFFu : ~((1u << hostBits) - 1);
  range.first = base & mask;
  range.last = range.first | ~mask;
  if (hostBits >= 2) {
    ++range.first;
    --range.last;
  }
  return range;
}

std::vector<Endpoint> endpointsOf(const ScanRange& range) {
  std::vector<Endpoint> endpoints;
  for (uint64_t a = range.first; a <= range.last; ++a) endpoints.push_back({static_cast<uint32_t>(a), range.port});
  return endpoints;
}

std::optional<ScanRange> configuredScanRange(std::wstring& error) {
  error.clear();
  std::optional<std::wstring> text = platform::getEnvironmentVariable(L"JEXCOMM_SCAN");
  if (!text) return std::nullopt;
  std::optional<ScanRange> range = parseScanRange(*text);
  if (!range) error = L"JEXCOMM_SCAN=" + *text + L" is not a range a.b.c.d/n[:port] with n from 22 to 32";
  return range;
}

}  // namespace jexcomm
