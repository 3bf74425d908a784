#include "Updater/UpdateSequence.h"

#include "Updater/DeviceText.h"

StepType stepTypeOf(const std::wstring& keyName) {
  if (keyName.size() < 2) return StepType::None;
  const std::wstring type = keyName.substr(2);
  if (type == L"Files") return StepType::Files;
  if (type == L"Exec") return StepType::Exec;
  if (type == L"Cmds") return StepType::Cmds;
  return StepType::None;
}

SequenceItem parseFilesOrExecItem(const std::wstring& item) {
  const size_t colon = item.find(L':');
  if (colon == std::wstring::npos) return {item, L"", readNumber(item)};
  return {item.substr(0, colon), L"", readNumber(item.substr(colon + 1))};
}

SequenceItem parseCmdsItem(const std::wstring& item) {
  const size_t first = item.find(L':');
  if (first == std::wstring::npos) return {upperCased(item), upperCased(item), readNumber(item)};
  const size_t last = item.rfind(L':');
  const std::wstring delayText = item.substr(last + 1);
  const std::wstring expected = first == last ? delayText : item.substr(first + 1, last - first - 1);
  return {upperCased(item.substr(0, first)), upperCased(expected), readNumber(delayText)};
}

bool execWaitsForRestart(const std::wstring& verb) { return !verb.empty() && verb != L"POR_NOALERT"; }

bool examinesReply(const std::wstring& expected) { return !expected.empty() && expected != L"POR"; }
