#pragma once
// Extended dialog templates (DLGTEMPLATEEX) as the language libraries carry them: a header, a
// font block when the style asks for one, then the items, each on a 4-byte boundary.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ui/Styles.h"

namespace ui {

// A field that is empty, a 16-bit ordinal, or a text (sz_Or_Ord).
struct TextOrOrdinal {
  enum class Kind { None, Ordinal, Text };
  Kind kind = Kind::None;
  uint16_t ordinal = 0;
  std::wstring text;
};

// What a control is, from its window class (an atom or a class name).
enum class ControlKind { Button, Edit, Static, ListBox, ScrollBar, ComboBox, ListView, Progress, IpAddress, Animation, Custom };

struct DialogItem {
  uint32_t helpId = 0;
  uint32_t exStyle = 0;
  uint32_t style = 0;
  int16_t x = 0;
  int16_t y = 0;
  int16_t cx = 0;
  int16_t cy = 0;
  uint32_t id = 0;
  TextOrOrdinal windowClass;
  TextOrOrdinal title;
  std::vector<uint8_t> extra;

  ControlKind kind() const;
};

struct DialogFont {
  uint16_t pointSize = 0;
  uint16_t weight = 0;
  uint8_t italic = 0;
  uint8_t charset = 0;
  std::wstring typeface;
};

struct DialogTemplate {
  uint16_t version = 0;
  uint16_t signature = 0;
  uint32_t helpId = 0;
  uint32_t exStyle = 0;
  uint32_t style = 0;
  int16_t x = 0;
  int16_t y = 0;
  int16_t cx = 0;
  int16_t cy = 0;
  TextOrOrdinal menu;
  TextOrOrdinal windowClass;
  TextOrOrdinal title;
  bool hasFont = false;  // style has kDialogSetFont
  DialogFont font;
  std::vector<DialogItem> items;
};

// Parses one template. On malformed input returns false with a message saying what is wrong and
// where (header, font, item n and its field); the caller adds which resource it was.
bool parseDialogTemplate(const uint8_t* data, size_t size, DialogTemplate& out, std::string& error);

}  // namespace ui
