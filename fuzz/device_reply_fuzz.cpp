// Device replies as the updater reads them: the information reply's frame check, tokens and
// AIO and panel versions, the identifier reply, the flash scan text, and the version comparison
// of texts a device could report. Input: the reply bytes; the comparison splits them at the
// first zero byte into a package and a device text.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "Updater/DeviceIdentifiers.h"
#include "Updater/InformationReply.h"
#include "Updater/VersionComparison.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const ReplyBytes reply(data, data + size);
  if (isValidInformationReply(reply)) {
    const std::vector<std::wstring> tokens = informationTokens(reply);
    if (tokens.size() > 2) deviceAioVersion(tokens[2]);
    devicePanelVersion(tokens);
  }
  readIdentifiers(reply);
  const std::wstring text = textUpToZero(reply);
  const size_t split = std::min(size, text.size() + 1);
  const std::wstring device = textUpToZero(ReplyBytes(data + split, data + size));
  compareVersions(packagePanelVersion(text), device);
  return 0;
}
