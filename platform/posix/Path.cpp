#include "platform/Path.h"

namespace platform {

const wchar_t kPathSeparator[] = L"/";

std::wstring joinPath(const std::wstring& directory, const std::wstring& name) {
  return directory + kPathSeparator + name;
}

}  // namespace platform
