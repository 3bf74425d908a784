#pragma once
// The vendor and product identifiers in the reply to the identifier query.
#include <optional>
#include <string>

#include "Updater/DeviceText.h"

struct DeviceIdentifiers {
  std::wstring vendor;   // four uppercase hexadecimal digits
  std::wstring product;  // likewise
};

// Bytes 11-12 (vendor) and 13-14 (product), most significant first; none when the reply is
// shorter than 15 bytes.
std::optional<DeviceIdentifiers> readIdentifiers(const ReplyBytes& reply);
