#pragma once
// The program's run: preset exit code, logging, command line, staging, update mode, exit code.
// Exit codes:
//   0 success                      5 SPR error (11)                  9 device name matched nothing (25)
//   1 dialog framework failed      6 revision mismatch (12)         10 command-line device failed, type != 1 (19)
//   2 address matched nothing (24) 7 already up to date (16)        11 communication error (13)
//   3 command-line device failed,  8 several devices had problems (17)
//     type 1 (18)                  4 no mode, mode start failed, release failed, or any other result
// A "JexRetCode" of 0 to 11 in the registry ends the run at once with that code; "-h" as the first
// argument prints the usage instead of running.
#include <cstdint>

int runJex(int32_t argc, const wchar_t* const argv[]);
