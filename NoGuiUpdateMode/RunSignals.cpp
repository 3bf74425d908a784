#include "NoGuiUpdateMode/RunSignals.h"

#include "Common/ResultCodes.h"
#include "platform/Interrupts.h"

namespace nogui {

const char kFirstInterruptNotice[] =
    "Interrupt: the run stops before the next device; a device being updated is finished first.\n"
    "Press Ctrl-C again to stop at once.\n";
const char kSecondInterruptNotice[] =
    "Second interrupt: stopping at once.\n"
    "A device that was being updated may need its update run again.\n";

RunSignals::RunSignals(bool terminal, bool toStandardError, std::function<void()> endAtOnce) {
  platform::beginInterruptHandling(kFirstInterruptNotice, kSecondInterruptNotice, terminal, toStandardError,
                                   {std::move(endAtOnce), kLastWordsMs, exit_code::kUpdateModeFailed});
}

RunSignals::~RunSignals() { platform::endInterruptHandling(); }

bool interruptRequested() { return platform::interruptRequested(); }

}  // namespace nogui
