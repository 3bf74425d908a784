#pragma once
// The run's settings from the command line; the first part of the options record, so its
// layout is shared by every module that receives that record.
//   -m 1|2|3      app mode: 1 wizard, 2 non-interactive, 3 wizard with the devices of -d
//   -l 1|2        kept for the update modes
//   -e 1|2        status lines for skipped devices
//   -f 1|2        force updates (default 1)
//   -dialog N     show dialog N only, as a preview
//   -d a,b,...    device names (accumulates over several -d)
// Bad arguments are logged and flagged, never fatal: the run goes on with the defaults (the
// modes that update the command line's devices without a person choosing them refuse unknown
// ones first: unknownArgumentError).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace app_mode {
inline constexpr int32_t kWizard = 1;
inline constexpr int32_t kNonInteractive = 2;
// The wizard with the devices of "-d" instead of its welcome and selection steps.
inline constexpr int32_t kWizardWithDevices = 3;
}  // namespace app_mode

// The options that app mode 2 reads for itself, from the same command line.
inline const std::vector<std::wstring> kNonInteractiveModeOptions = {L"-p", L"-o", L"-g"};

// In the program's grammar (element 0 the program path, every option followed by its value):
// the first argument that is neither one of the program's options nor one of `modeOptions`, or
// an option left without its value, told in one sentence; nullopt when every argument is known.
// The parser would skip such an argument and the one after it, which may change the devices a
// run updates.
std::optional<std::wstring> unknownArgumentError(const std::vector<std::wstring>& arguments,
                                                 const std::vector<std::wstring>& modeOptions);

class CmdLineOpts {
 public:
  CmdLineOpts();
  ~CmdLineOpts();

  // Argument 0 is the program path. Returns 0 when every argument was understood, 1 otherwise.
  int32_t parseCmdLine(int32_t argc, const wchar_t* const argv[]);

  int32_t getAppMode();
  bool getErrors();
  // The "-l" flag, which only the non-interactive mode reads (1: list the devices, update none).
  bool getListFlag();
  bool getForceMode();
  int32_t getDialogNum();
  std::vector<std::wstring>& getDeviceList();

 protected:
  std::wstring programPath_;
  int32_t appMode_ = app_mode::kWizard;
  bool lFlag_ = false;
  bool errors_ = false;
  bool force_ = true;
  int32_t dialogNum_ = 0;
  std::vector<std::wstring> deviceNames_;
};
