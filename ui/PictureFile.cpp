#include "ui/PictureFile.h"

#include <fstream>

#include "platform/Text.h"

namespace ui {

bool readPictureFile(const std::wstring& path, std::vector<uint8_t>& bytes, std::string& error) {
  std::ifstream in(platform::toUtf8(path), std::ios::binary | std::ios::ate);
  if (!in) {
    error = "cannot be opened";
    return false;
  }
  // A pipe or device has no size to tell; a picture file always has.
  const std::streamoff size = in.tellg();
  if (size < 0) {
    error = "size cannot be told";
    return false;
  }
  if (static_cast<uint64_t>(size) > kMaxPictureFileBytes) {
    error = "file of " + std::to_string(size) + " bytes, more than the " + std::to_string(kMaxPictureFileBytes) +
            " a picture may have";
    return false;
  }
  bytes.resize(static_cast<size_t>(size));
  in.seekg(0);
  if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) {
    error = "cannot be read";
    return false;
  }
  return true;
}

}  // namespace ui
