#pragma once
// The devices that a search found, as the selection dialog reads them on the GUI thread while an
// enumeration worker may be filling them on its own: a whole list is published at once, so a
// reader never sees a count without every device in place. The devices belong to the updater's
// device lists (or to the wizard's context, for a device added by address); this holds pointers.
#include <cstddef>
#include <mutex>
#include <vector>

#include "Common/JEXDevice.h"

namespace wizard {

class PublishedDevices {
 public:
  // Replaces the devices with these, in this order.
  void publish(std::vector<JEXDevice*> devices);
  void append(JEXDevice* device);
  void clear();
  std::vector<JEXDevice*> snapshot() const;
  size_t size() const;
  bool empty() const { return size() == 0; }

 private:
  mutable std::mutex lock_;
  std::vector<JEXDevice*> devices_;
};

}  // namespace wizard
