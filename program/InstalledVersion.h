#pragma once
// After a run that updated at least one device, the package version is recorded in the
// registry: under "Software\TalvernInkjet\JEX" or "Software\VoskInkjet\JEX" (by the package's
// "Vendor"), as a string value named after "DriverModelName" with spaces turned into "_".
// Nothing here reports a failure.
#include <string>

class JEXOptions;

void storeInstalledVersion(JEXOptions* options, std::wstring version);
