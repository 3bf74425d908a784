#include "program/Usage.h"

#include <cstdio>
#include <string>

namespace {

const char kUsage[] =
    "Usage: jex [-m MODE] [-d DEVICE[,DEVICE...]] [-f 1|2] [-e 1|2] [-l 1|2] [-dialog N]\n"
    "       jex -m 2 [-p N] [-o json] [-g SECONDS] ...\n"
    "Updates the firmware of the printers that the package carried by this program fits.\n"
    "\n"
    "  -m 1|2|3   1: the wizard (default); 2: no window, for scripts; 3: the wizard with the devices of -d\n"
    "  -d LIST    devices by name, port name or network address (a.b.c.d, a.b.c.d:port), comma-separated;\n"
    "             may be given more than once\n"
    "  -f 1|2     1: update even a device that is up to date (default); 2: skip it\n"
    "  -e 1|2     1: one status line per skipped device on the standard output\n"
    "  -l 1|2     with -m 2: 1 lists the compatible devices and updates none\n"
    "  -dialog N  show wizard dialog N only, as a preview\n"
    "  -h, --help, -?  this text\n"
    "  --version  the program's version and the firmware package it carries\n"
    "\n"
    "App mode 2 also reads:\n"
    "  -p N       update up to N devices at once (1 to 64, default 1)\n"
    "  -o json    JSON lines on the standard output instead of the console text\n"
    "  -g SECONDS a device that came back late is asked once more SECONDS after its update ended\n"
    "             (0 to 86400; default 60 when -p is given)\n"
    "\n"
    "Exit codes: 0 success; 1 the dialog framework failed; 2 an address matched no device;\n"
    "  3 a device at an address does not fit; 4 the run could not start or the last device failed;\n"
    "  5 SPR error; 6 the device's revision refuses the package; 7 already up to date;\n"
    "  8 more than one device had a problem; 9 a name matched no device; 10 a device does not fit;\n"
    "  11 the device did not answer.\n"
    "\n"
    "Environment:\n"
    "  JEX_REGISTRY     the machine-wide registry hive (default /var/lib/jex/registry.reg); its\n"
    "                   HKLM\\Software\\Talvern values jexlog (1: log) and JexRetCode (preset exit code)\n"
    "  TEMP             where the packages are staged (else TMPDIR, else /tmp)\n"
    "  ALLUSERSPROFILE  where the log JEXlog.txt is written (else /var/tmp)\n"
    "  JEXCOMM_DEVICES  devices to look at, host[:port],...; JEXCOMM_SCAN a.b.c.d/n[:port] to scan\n";

}  // namespace

bool asksForUsage(int32_t argc, const wchar_t* const argv[]) {
  if (argc < 2 || argv[1] == nullptr) return false;
  const std::wstring first = argv[1];
  return first == L"-h" || first == L"--help" || first == L"-?";
}

void printUsage() {
  std::fputs(kUsage, stdout);
  std::fflush(stdout);
}
