#pragma once
// An IPv4 address entry: four fields of 0 to 255, each of which may be blank.
#include <array>
#include <cstdint>
#include <string>

#include "ui/Control.h"

namespace ui {

class IpAddressControl final : public Control {
 public:
  static constexpr int kBlank = -1;
  using Control::Control;

  void setAddress(uint8_t a, uint8_t b, uint8_t c, uint8_t d);
  void clear();
  // The four values (a blank field reads 0); returns how many fields are not blank.
  int address(std::array<uint8_t, 4>& out) const;
  const std::array<int, 4>& fields() const { return fields_; }

  // What typing does: digits per field, '.' moves to the next field, a value above 255 becomes
  // 255, anything else is ignored. Fields not reached stay blank.
  void type(const std::wstring& text);

 private:
  std::array<int, 4> fields_{kBlank, kBlank, kBlank, kBlank};
};

}  // namespace ui
