#include "platform/DynamicLibrary.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>

#include "platform/SystemError.h"
#include "platform/Text.h"

namespace platform {

const wchar_t kLibrarySuffix[] = L".so";

LibraryHandle loadLibrary(const std::wstring& path) {
  if (path.empty() || path.front() != L'/') {
    setLastError(EINVAL);
    return nullptr;
  }
  const std::string narrow = toUtf8(path);
  void* handle = dlopen(narrow.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) setLastError(access(narrow.c_str(), F_OK) == 0 ? ENOEXEC : ENOENT);
  return handle;
}

void* findSymbol(LibraryHandle library, const char* name) {
  if (library == nullptr) return nullptr;
  return dlsym(library, name);
}

bool unloadLibrary(LibraryHandle library) { return library != nullptr && dlclose(library) == 0; }

}  // namespace platform
