// The jex program: its packages travel appended to this executable (see tools/jex-pack).
#include <vector>

#include "platform/CommandLine.h"
#include "program/Entry.h"

int main(int argc, char** argv) {
  std::vector<std::wstring> arguments = platform::wideArguments(argc, argv);
  std::vector<const wchar_t*> pointers;
  for (const std::wstring& argument : arguments) pointers.push_back(argument.c_str());
  pointers.push_back(nullptr);
  return runJex(static_cast<int32_t>(arguments.size()), pointers.data());
}
