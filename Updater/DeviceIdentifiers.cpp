#include "Updater/DeviceIdentifiers.h"

std::optional<DeviceIdentifiers> readIdentifiers(const ReplyBytes& reply) {
  if (reply.size() < 15) return std::nullopt;
  return DeviceIdentifiers{hexText({reply[11], reply[12]}), hexText({reply[13], reply[14]})};
}
