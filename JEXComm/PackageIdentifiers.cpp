#include "JEXComm/PackageIdentifiers.h"

#include <cwchar>
#include <cwctype>

#include "Common/CIniReader.h"

namespace jexcomm {

namespace {

std::wstring upper(std::wstring text) {
  for (wchar_t& c : text) c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
  return text;
}

std::wstring hex4(unsigned value) {
  wchar_t text[8];
  std::swprintf(text, 8, L"%04X", value & 0xFFFF);
  return text;
}

}  // namespace

PackageIdentifiers readPackageIdentifiers(const std::wstring& configPath) {
  PackageIdentifiers package;
  if (configPath.empty()) return package;
  CIniReader ini;
  ini.setINIFileName(configPath);
  std::vector<std::wstring>& verify = ini.getKeyValue(L"VerifyPIDVID");
  package.verify = !verify.empty() && upper(verify[0]) == L"TRUE";
  std::vector<std::wstring>& vendor = ini.getKeyValue(L"VID");
  if (!vendor.empty()) package.vendor = upper(vendor[0]);
  for (const std::wstring& product : ini.getKeyValue(L"PIDs")) package.products.push_back(upper(product));
  return package;
}

bool packageFits(const PackageIdentifiers& package, std::span<const uint8_t> identifierReply) {
  if (!package.verify) return true;
  if (identifierReply.size() < 15) return false;
  std::wstring vendor = hex4((unsigned{identifierReply[11]} << 8) | identifierReply[12]);
  std::wstring product = hex4((unsigned{identifierReply[13]} << 8) | identifierReply[14]);
  if (vendor != package.vendor) return false;
  for (const std::wstring& accepted : package.products) {
    if (accepted == product) return true;
  }
  return false;
}

}  // namespace jexcomm
