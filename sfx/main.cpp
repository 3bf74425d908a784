// The self-extractor: started without arguments in its target directory, it unpacks the archive
// appended to its own file into that directory and exits 0. A missing, corrupt or truncated
// archive, an entry that would leave the directory or carries no checksum, or a file that is
// not, once written, of its recorded size and checksum (a full file system) exits 1 with the
// reason on stderr.
#include <cstdio>
#include <string>

#include "platform/ExecutableResources.h"
#include "sfx/Extract.h"
#include "sfx/SfxArchive.h"

int main() {
  auto self = platform::ExecutableResources::open(platform::ExecutableResources::ownImagePath());
  const platform::ResourceEntry* archive = self ? self->find(sfx::kArchiveResourceId) : nullptr;
  if (archive == nullptr) {
    std::fputs("sfx: no archive is attached to this program, or the program file is truncated\n", stderr);
    return 1;
  }
  const uint8_t* data = self->data(*archive);
  if (data == nullptr) {
    std::fputs("sfx: cannot map the attached archive\n", stderr);
    return 1;
  }
  if (archive->checksum != 0 && sfx::checksum(data, archive->size) != archive->checksum) {
    std::fputs("sfx: the attached archive is corrupt (checksum mismatch); nothing was unpacked\n", stderr);
    return 1;
  }
  std::string error;
  if (sfx::extractHere(data, archive->size, error) != 0) {
    std::fprintf(stderr, "sfx: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
