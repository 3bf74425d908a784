#pragma once
// The devices that a search found, as the selection dialog reads them on the GUI thread while an
// enumeration worker may be filling them on its own: a whole list is published at once, so a
// reader never sees a count without every device in place. Emptying them starts a new
// generation: a search begun before (one that was let go) publishes nothing any more, so the
// positions a user chose never move under them. The devices belong to the updater's
// device lists (or to the wizard's context, for a device added by address); this holds pointers.
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "Common/JEXDevice.h"

namespace wizard {

class PublishedDevices {
 public:
  // The generation a search that starts now publishes into.
  uint64_t generation() const;
  // Replaces the devices with these, in this order, unless they were emptied since `generation`.
  void publish(uint64_t generation, std::vector<JEXDevice*> devices);
  void append(JEXDevice* device);
  void clear();
  std::vector<JEXDevice*> snapshot() const;
  size_t size() const;
  bool empty() const { return size() == 0; }

 private:
  mutable std::mutex lock_;
  std::vector<JEXDevice*> devices_;
  uint64_t generation_ = 0;
};

}  // namespace wizard
