#include "platform/Console.h"

#include <unistd.h>

namespace platform {

void hideConsoleWindow() {}

bool standardOutputIsTerminal() { return ::isatty(STDOUT_FILENO) == 1; }

}  // namespace platform
