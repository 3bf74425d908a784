#include "JEXComm/Endpoint.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>

#include <condition_variable>
#include <cwctype>
#include <memory>
#include <mutex>
#include <thread>

#include "JEXComm/Protocol.h"
#include "platform/Trim.h"

namespace jexcomm {

namespace {

bool startsWithNoCase(std::wstring_view text, std::wstring_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (static_cast<wchar_t>(std::towlower(static_cast<wint_t>(text[i]))) != prefix[i]) return false;
  }
  return true;
}

// getaddrinfo has no time-out of its own; it runs on a thread of its own that is left to
// finish on its own when the caller stops waiting.
std::optional<uint32_t> lookUpName(const std::string& host, std::chrono::milliseconds timeout) {
  struct Lookup {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    std::optional<uint32_t> address;
  };
  auto lookup = std::make_shared<Lookup>();
  try {
    std::thread([lookup, host] {
      addrinfo hints{};
      hints.ai_family = AF_INET;
      hints.ai_socktype = SOCK_STREAM;
      addrinfo* found = nullptr;
      std::optional<uint32_t> address;
      if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) == 0 && found != nullptr) {
        address = ntohl(reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr);
        ::freeaddrinfo(found);
      }
      std::lock_guard<std::mutex> guard(lookup->mutex);
      lookup->address = address;
      lookup->finished = true;
      lookup->done.notify_all();
    }).detach();
  } catch (const std::system_error&) {
    return std::nullopt;
  }
  std::unique_lock<std::mutex> guard(lookup->mutex);
  lookup->done.wait_for(guard, timeout, [&] { return lookup->finished; });
  return lookup->address;
}

}  // namespace

std::string Endpoint::addressText() const {
  return std::to_string(address >> 24) + "." + std::to_string((address >> 16) & 0xFF) + "." +
         std::to_string((address >> 8) & 0xFF) + "." + std::to_string(address & 0xFF);
}

std::string Endpoint::text() const { return addressText() + ":" + std::to_string(port); }

std::optional<HostPort> parseHostPort(std::wstring_view text) {
  text = platform::trim(text, kAddressBlanks);
  if (startsWithNoCase(text, L"http://")) {
    text.remove_prefix(7);
  } else if (startsWithNoCase(text, L"https://")) {
    text.remove_prefix(8);
  }
  if (!text.empty() && text.back() == L'/') text.remove_suffix(1);

  HostPort result;
  result.port = kDefaultPort;
  size_t colon = text.find(L':');
  std::wstring_view host = text.substr(0, colon);
  if (colon != std::wstring_view::npos) {
    std::wstring_view port = text.substr(colon + 1);
    if (port.empty() || port.size() > 5) return std::nullopt;
    uint32_t value = 0;
    for (wchar_t c : port) {
      if (c < L'0' || c > L'9') return std::nullopt;
      value = value * 10 + static_cast<uint32_t>(c - L'0');
    }
    if (value == 0 || value > 65535) return std::nullopt;
    result.port = static_cast<uint16_t>(value);
  }
  if (host.empty() || host.size() > 253) return std::nullopt;
  for (wchar_t c : host) {
    bool ok = (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') || c == L'.' || c == L'-';
    if (!ok) return std::nullopt;
    result.host += static_cast<char>(c);
  }
  return result;
}

std::optional<Endpoint> resolve(const HostPort& hostPort, std::chrono::milliseconds timeout) {
  in_addr numeric{};
  std::optional<uint32_t> address;
  if (::inet_aton(hostPort.host.c_str(), &numeric) != 0) {
    address = ntohl(numeric.s_addr);
  } else {
    address = lookUpName(hostPort.host, timeout);
  }
  if (!address || *address == 0 || *address == 0xFFFFFFFFu) return std::nullopt;
  return Endpoint{*address, hostPort.port};
}

}  // namespace jexcomm
