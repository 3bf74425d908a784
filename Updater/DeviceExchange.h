#pragma once
// One command and its reply. The target keeps the reply only until its next call, so the bytes
// are copied at once, and only as many as the target reported: a frame's own length fields are
// never trusted to read further.
#include <string>

#include "Updater/DeviceText.h"
#include "Updater/IComTarget.h"

// An empty result means no reply.
ReplyBytes sendCommand(IComTarget& target, JEXDevice* device, const std::wstring& command);
// Through the target's sendCommandEx with option 1.
ReplyBytes sendCommandEx(IComTarget& target, JEXDevice* device, const std::wstring& command);
