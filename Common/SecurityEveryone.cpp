#include "Common/SecurityEveryone.h"

SecurityEveryone::SecurityEveryone(bool containerInherit) { build(containerInherit); }

SecurityEveryone::SecurityEveryone(bool containerInherit, const OsVersion& version) : Security(version) {
  build(containerInherit);
}

SecurityEveryone::~SecurityEveryone() = default;

void SecurityEveryone::build(bool containerInherit) {
  // Without per-object access lists the attributes carry no descriptor and the defaults apply.
  if (!supported_) return;
  descriptor_ = std::make_unique<SecurityDescriptor>();
  descriptor_->containerInherit = containerInherit;
  attributes_.descriptor = descriptor_.get();
}
