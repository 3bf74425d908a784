#include "Common/JEXOptions.h"
#include "Updater/IComTarget.h"
#include "Updater/UpdaterTrace.h"
#include "platform/DynamicLibrary.h"

namespace {

// Once found, the communication library and its factory stay for the life of the process: the
// library is never unloaded, since targets it made may outlive any one updater.
platform::LibraryHandle commLibrary = nullptr;
DllGetJEXCommFunction commFactory = nullptr;

}  // namespace

IComTarget* IComTarget::makeComTarget(JEXOptions* options, int32_t* status) {
  UpdaterTrace trace(L"IComTarget::makeComTarget(): ");
  *status = 0;
  const std::wstring path = options->getCommonPath() + L"JEXComm.so";
  if (commLibrary == nullptr) {
    commLibrary = platform::loadLibrary(path);
    if (commLibrary == nullptr) {
      trace.message(L"LoadLibrary() failed on path= " + path);
      *status = 7;
      return nullptr;
    }
  }
  if (commFactory == nullptr) {
    commFactory = reinterpret_cast<DllGetJEXCommFunction>(platform::findSymbol(commLibrary, "DllGetJEXComm"));
    if (commFactory == nullptr) {
      trace.message(L"GetProcAddress() failed to find DllGetJEXComm function");
      *status = 7;
      return nullptr;
    }
  }
  IComTarget* target = commFactory(options);
  if (target == nullptr) {
    trace.message(L"DllGetJEXComm factory function failed to return the ComTarget object.");
    *status = 7;
  }
  return target;
}
