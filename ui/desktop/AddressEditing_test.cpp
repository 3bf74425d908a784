// The address field's editing: keys played one by one, then the parts, the caret and the note.
#include "ui/desktop/AddressEditing.h"

#include <gtest/gtest.h>

#include <string>

namespace ui::desktop {
namespace {

// Keys as characters: digits and '.', '<' Backspace, '>' Delete, 'L' Left, 'R' Right, 'H' Home,
// 'E' End.
void play(AddressEditing& editing, const std::string& keys) {
  for (char key : keys) {
    switch (key) {
      case '.': editing.typeDot(); break;
      case '<': editing.backspace(); break;
      case '>': editing.deleteForward(); break;
      case 'L': editing.left(); break;
      case 'R': editing.right(); break;
      case 'H': editing.home(); break;
      case 'E': editing.end(); break;
      default: editing.typeDigit(key); break;
    }
  }
}

struct EditCase {
  const char* keys;
  std::wstring dotted;
  int caretPart;
  int caretPosition;
  bool clamped;
};

TEST(AddressEditing, KeysEditThePartsAsAnAddressControlDoes) {
  const EditCase cases[] = {
      // Three digits move on, so that twelve digits give the whole address.
      {"192168001010", L"192.168.001.010", 3, 3, false},
      {"192.168.0.7", L"192.168.0.7", 3, 1, false},
      {"10..", L"10...", 1, 0, false},  // a dot in an empty part stays there
      {"999", L"255...", 1, 0, true},   // set to 255, with the note, and on to the next part
      {"9991", L"255.1..", 1, 1, false},
      {"1.2<<", L"1...", 0, 1, false},  // Backspace at a part's start moves back
      {"1.2<<<", L"...", 0, 0, false},
      {"123.45HR>", L"13.45..", 0, 1, false},
      {"123.45LLLL", L"123.45..", 0, 2, false},
      {"123.45HRRRR", L"123.45..", 1, 0, false},
      {"1.2.3.4HE", L"1.2.3.4", 3, 1, false},
      {"1.2.3.4.5", L"1.2.3.45", 3, 2, false},  // no part after the fourth
      {"123LL4", L"123...", 0, 2, false},        // a full part takes no more digits
      {"123L4", L"123.4..", 1, 1, false},        // at a full part's end the digit goes on
  };
  for (const EditCase& c : cases) {
    AddressEditing editing;
    play(editing, c.keys);
    EXPECT_EQ(editing.dotted(), c.dotted) << c.keys;
    EXPECT_EQ(editing.caretPart(), c.caretPart) << c.keys;
    EXPECT_EQ(editing.caretPosition(), c.caretPosition) << c.keys;
    EXPECT_EQ(editing.clamped(), c.clamped) << c.keys;
  }
}

struct PasteCase {
  const char* text;
  bool taken;
  std::wstring dotted;
  bool clamped;
};

TEST(AddressEditing, APastedDottedAddressFillsTheParts) {
  const PasteCase cases[] = {
      {"192.168.0.10", true, L"192.168.0.10", false},
      {" 10.0.0.1\n", true, L"10.0.0.1", false},
      {"10.0", true, L"10.0..", false},
      {"300.1.1.1", true, L"255.1.1.1", true},
      {"1.2.3.4.5", false, L"7...", false},
      {"printer.local", false, L"7...", false},
      {"1..2", false, L"7...", false},
      {"1234.1.1.1", false, L"7...", false},
      {"", false, L"7...", false},
  };
  for (const PasteCase& c : cases) {
    AddressEditing editing;
    editing.set({7, AddressEditing::kBlank, AddressEditing::kBlank, AddressEditing::kBlank});
    EXPECT_EQ(editing.paste(c.text), c.taken) << c.text;
    EXPECT_EQ(editing.dotted(), c.dotted) << c.text;
    EXPECT_EQ(editing.clamped(), c.clamped) << c.text;
  }
}

}  // namespace
}  // namespace ui::desktop
