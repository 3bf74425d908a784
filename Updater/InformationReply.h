#pragma once
// Reading the device's reply to the firmware information query: the frame check, the tokens,
// and the AIO and operator panel versions taken from them.
#include <string>
#include <vector>

#include "Updater/DeviceText.h"

// At least 7 bytes, with A5 at byte 0 and 50 E0 81 at bytes 3 to 5.
bool isValidInformationReply(const ReplyBytes& reply);

// The reply read as text (bytes 1 and 6, the frame's length and parameter bytes, count as 10
// hexadecimal so that a zero there does not end the text), up to its first zero byte, split at
// blanks, line feeds and carriage returns; empty tokens are dropped. Needs a valid reply.
std::vector<std::wstring> informationTokens(ReplyBytes reply);

// Token 2 cut after the second character that follows its last "_" (no "_": its first two).
std::wstring deviceAioVersion(const std::wstring& token);

struct DevicePanelVersion {
  enum class Shape {
    Missing,    // no token 5, or its last "." is at index 2 and there is no token 6
    Joined,     // token 5, ".", token 6 without its third character
    Shortened,  // token 5 cut after the fourth character that follows its last "."
  };
  Shape shape = Shape::Missing;
  std::wstring version;
};

DevicePanelVersion devicePanelVersion(const std::vector<std::wstring>& tokens);
