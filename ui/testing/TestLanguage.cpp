// A language library for tests: the test templates' resource image behind the one export.
#include <cstddef>

namespace {
const unsigned char kResources[] = {
#include "test_templates_res.inc"
};
}  // namespace

extern "C" __attribute__((visibility("default"))) const unsigned char* JexLanguageResources(size_t* size) {
  *size = sizeof kResources;
  return kResources;
}
