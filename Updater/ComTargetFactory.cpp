#include "Common/JEXOptions.h"
#include "Common/LibraryFactory.h"
#include "Common/ResultCodes.h"
#include "Updater/IComTarget.h"
#include "Updater/UpdaterTrace.h"
#include "platform/DynamicLibrary.h"

namespace {

// Once found, the communication library and its factory stay for the life of the process: the
// library is never unloaded, since targets it made may outlive any one updater.
LibraryFactory<DllGetJEXCommFunction> commLibrary(
    "DllGetJEXComm", {L"GetProcAddress() failed to find DllGetJEXComm function",
                      L"DllGetJEXComm factory function failed to return the ComTarget object."});

}  // namespace

IComTarget* IComTarget::makeComTarget(JEXOptions* options, int32_t* status) {
  UpdaterTrace trace(L"IComTarget::makeComTarget(): ");
  *status = result::kSuccess;
  const std::wstring path = options->getCommonPath() + L"JEXComm" + platform::kLibrarySuffix;
  IComTarget* target = commLibrary.make(path, [&trace](const std::wstring& text) { trace.message(text); }, options);
  if (target == nullptr) *status = result::kLibraryUnavailable;
  return target;
}
