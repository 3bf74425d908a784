#include "ui/desktop/AddressEditing.h"

#include <algorithm>
#include <cctype>

namespace ui::desktop {

namespace {

constexpr size_t kDigits = 3;
constexpr int kPartMax = 255;

}  // namespace

void AddressEditing::set(const std::array<int, kParts>& fields) {
  for (int i = 0; i < kParts; ++i) parts_[i] = fields[i] == kBlank ? std::string() : std::to_string(fields[i]);
  part_ = 0;
  position_ = 0;
  clamped_ = false;
}

void AddressEditing::limit(int index) {
  if (!parts_[index].empty() && std::stoi(parts_[index]) > kPartMax) {
    parts_[index] = std::to_string(kPartMax);
    clamped_ = true;
  }
}

bool AddressEditing::typeDigit(char digit) {
  clamped_ = false;
  // A full part with the caret at its end (after moving there) lets the digit go on.
  if (parts_[part_].size() == kDigits && position_ == static_cast<int>(kDigits) && part_ + 1 < kParts) {
    ++part_;
    position_ = 0;
  }
  std::string& text = parts_[part_];
  if (text.size() >= kDigits) return false;
  text.insert(static_cast<size_t>(position_), 1, digit);
  ++position_;
  limit(part_);
  position_ = std::min<int>(position_, static_cast<int>(parts_[part_].size()));
  if (parts_[part_].size() == kDigits && position_ == static_cast<int>(kDigits) && part_ + 1 < kParts) {
    ++part_;
    position_ = 0;
  }
  return true;
}

bool AddressEditing::typeDot() {
  clamped_ = false;
  if (parts_[part_].empty() || part_ + 1 == kParts) return false;
  ++part_;
  position_ = 0;
  return false;
}

bool AddressEditing::backspace() {
  clamped_ = false;
  if (position_ == 0) {
    left();
    return false;
  }
  parts_[part_].erase(static_cast<size_t>(--position_), 1);
  return true;
}

bool AddressEditing::deleteForward() {
  clamped_ = false;
  if (position_ >= static_cast<int>(parts_[part_].size())) return false;
  parts_[part_].erase(static_cast<size_t>(position_), 1);
  return true;
}

bool AddressEditing::paste(const std::string& text) {
  clamped_ = false;
  size_t begin = text.find_first_not_of(" \t\r\n");
  size_t end = text.find_last_not_of(" \t\r\n");
  if (begin == std::string::npos) return false;
  const std::string address = text.substr(begin, end + 1 - begin);
  std::array<std::string, kParts> parts;
  int index = 0;
  for (char c : address) {
    if (c == '.') {
      if (parts[index].empty() || ++index == kParts) return false;
    } else if (std::isdigit(static_cast<unsigned char>(c)) && parts[index].size() < kDigits) {
      parts[index] += c;
    } else {
      return false;
    }
  }
  if (parts[index].empty()) return false;
  parts_ = parts;
  for (int i = 0; i < kParts; ++i) limit(i);
  part_ = index;
  position_ = static_cast<int>(parts_[index].size());
  return true;
}

void AddressEditing::left() {
  clamped_ = false;
  if (position_ > 0) {
    --position_;
  } else if (part_ > 0) {
    --part_;
    position_ = static_cast<int>(parts_[part_].size());
  }
}

void AddressEditing::right() {
  clamped_ = false;
  if (position_ < static_cast<int>(parts_[part_].size())) {
    ++position_;
  } else if (part_ + 1 < kParts) {
    ++part_;
    position_ = 0;
  }
}

void AddressEditing::home() {
  clamped_ = false;
  part_ = 0;
  position_ = 0;
}

void AddressEditing::end() {
  clamped_ = false;
  part_ = kParts - 1;
  position_ = static_cast<int>(parts_[part_].size());
}

std::wstring AddressEditing::dotted() const {
  std::wstring out;
  for (int i = 0; i < kParts; ++i) {
    if (i > 0) out += L'.';
    out += std::wstring(parts_[i].begin(), parts_[i].end());
  }
  return out;
}

}  // namespace ui::desktop
