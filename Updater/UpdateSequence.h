#pragma once
// The update sequence of a package: each key of the "UpdateSequence" section is one step whose
// type is the key name without its first two characters, and whose items (from the key's value
// list) say what to send and how long to wait afterwards.
#include <cstdint>
#include <string>

enum class StepType { Files, Exec, Cmds, None };

// "Files", "Exec" or "Cmds", matched exactly, case included; anything else does nothing.
StepType stepTypeOf(const std::wstring& keyName);

struct SequenceItem {
  std::wstring action;    // the file name, the verb, or the command (upper-cased)
  std::wstring expected;  // "Cmds" only: the acceptable replies, upper-cased
  int32_t delaySeconds = 0;
};

// "Files" and "Exec": action ":" seconds. Without ":" the whole item is both the action and the
// delay text.
SequenceItem parseFilesOrExecItem(const std::wstring& item);

// "Cmds": command ":" expected ":" seconds. The expected text lies between the first and the
// last ":"; with a single ":" it is the text after it (also the delay text); with none, the whole
// item is command, expected and delay text.
SequenceItem parseCmdsItem(const std::wstring& item);

// An "Exec" verb other than empty or "POR_NOALERT" waits for the device to restart.
bool execWaitsForRestart(const std::wstring& verb);

// An expected text that is empty or "POR" leaves the reply unexamined.
bool examinesReply(const std::wstring& expected);
