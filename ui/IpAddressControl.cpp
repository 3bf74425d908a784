#include "ui/IpAddressControl.h"

#include <algorithm>

namespace ui {

namespace {
constexpr int kFieldMax = 255;
}

void IpAddressControl::setAddress(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
  fields_ = {a, b, c, d};
  changed(ControlChange::Content);
}

void IpAddressControl::clear() {
  fields_.fill(kBlank);
  changed(ControlChange::Content);
}

int IpAddressControl::address(std::array<uint8_t, 4>& out) const {
  int filled = 0;
  for (size_t i = 0; i < fields_.size(); ++i) {
    out[i] = fields_[i] == kBlank ? 0 : static_cast<uint8_t>(fields_[i]);
    if (fields_[i] != kBlank) ++filled;
  }
  return filled;
}

void IpAddressControl::type(const std::wstring& text) {
  fields_.fill(kBlank);
  size_t field = 0;
  for (wchar_t c : text) {
    if (c == L'.') {
      if (++field == fields_.size()) break;
    } else if (c >= L'0' && c <= L'9') {
      const int digit = c - L'0';
      fields_[field] = std::min(kFieldMax, (fields_[field] == kBlank ? 0 : fields_[field]) * 10 + digit);
    }
  }
  changed(ControlChange::Content);
}

}  // namespace ui
