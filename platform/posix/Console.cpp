#include "platform/Console.h"

namespace platform {

void hideConsoleWindow() {}

}  // namespace platform
