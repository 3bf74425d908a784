#pragma once
// The editing of an IPv4 address in four parts, as an IP address control does it: a caret in
// one part; digits go in at the caret, and the third digit of a part or a dot moves on to the
// next part; Backspace at a part's start and Left, Right, Home and End move across the parts; a
// part above 255 becomes 255; a pasted dotted address fills the parts.
#include <array>
#include <string>

namespace ui::desktop {

class AddressEditing {
 public:
  static constexpr int kParts = 4;
  static constexpr int kBlank = -1;

  // The parts from the control's fields (kBlank for an empty one); the caret to the start.
  void set(const std::array<int, kParts>& fields);
  // Each returns whether the parts changed.
  bool typeDigit(char digit);
  bool typeDot();
  bool backspace();
  bool deleteForward();
  bool paste(const std::string& text);
  void left();
  void right();
  void home();
  void end();

  // The parts as the control takes typed text ("192.168..7").
  std::wstring dotted() const;
  const std::string& part(int index) const { return parts_[index]; }
  int caretPart() const { return part_; }
  int caretPosition() const { return position_; }
  // Whether the last change set a part above 255 to 255.
  bool clamped() const { return clamped_; }

 private:
  void limit(int index);

  std::array<std::string, kParts> parts_;
  int part_ = 0;
  int position_ = 0;
  bool clamped_ = false;
};

}  // namespace ui::desktop
