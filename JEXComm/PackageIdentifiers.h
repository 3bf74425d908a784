#pragma once
// Whether a printer at a typed address is one the package is for: its vendor and product
// identifiers against the package's "VID" and "PIDs", checked only when the package's
// "VerifyPIDVID" switch is on, compared as the updater compares them (upper-cased, four
// hexadecimal digits each).
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace jexcomm {

// The identifier query: vendor identifier in bytes 11-12 of the reply, product in 13-14.
inline constexpr const wchar_t* kIdentifierQuery = L"A5000750E08100020013";

struct PackageIdentifiers {
  bool verify = false;
  std::wstring vendor;
  std::vector<std::wstring> products;
};

// Read from the package's configuration file; a missing file verifies nothing.
PackageIdentifiers readPackageIdentifiers(const std::wstring& configPath);

// True when the identifier reply names a vendor and product the package accepts (always true
// when the package does not verify them).
bool packageFits(const PackageIdentifiers& package, std::span<const uint8_t> identifierReply);

}  // namespace jexcomm
