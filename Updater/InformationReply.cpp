#include "Updater/InformationReply.h"

bool isValidInformationReply(const ReplyBytes& reply) {
  return reply.size() >= 7 && reply[0] == 0xA5 && reply[3] == 0x50 && reply[4] == 0xE0 && reply[5] == 0x81;
}

std::vector<std::wstring> informationTokens(ReplyBytes reply) {
  reply[1] = 0x10;
  reply[6] = 0x10;
  std::vector<std::wstring> tokens;
  std::wstring token;
  for (wchar_t c : textUpToZero(reply)) {
    if (c == L' ' || c == L'\n' || c == L'\r') {
      if (!token.empty()) tokens.push_back(std::move(token));
      token.clear();
    } else {
      token.push_back(c);
    }
  }
  if (!token.empty()) tokens.push_back(std::move(token));
  return tokens;
}

std::wstring deviceAioVersion(const std::wstring& token) {
  const size_t underscore = token.rfind(L'_');
  return token.substr(0, underscore == std::wstring::npos ? 2 : underscore + 3);
}

DevicePanelVersion devicePanelVersion(const std::vector<std::wstring>& tokens) {
  if (tokens.size() < 6 || tokens[5].empty()) return {};
  const std::wstring& panel = tokens[5];
  const size_t dot = panel.rfind(L'.');
  if (dot == 2) {
    if (tokens.size() < 7) return {};
    std::wstring rest = tokens[6];
    if (rest.size() > 2) rest.erase(2, 1);
    return {DevicePanelVersion::Shape::Joined, panel + L"." + rest};
  }
  return {DevicePanelVersion::Shape::Shortened, panel.substr(0, dot == std::wstring::npos ? 4 : dot + 5)};
}
