#include "ui/DialogTemplate.h"

#include <cwctype>

#include "ui/ByteReader.h"
#include "ui/Utf16.h"

namespace ui {

namespace {

constexpr uint16_t kExtendedVersion = 1;
constexpr uint16_t kExtendedSignature = 0xFFFF;
constexpr uint16_t kOrdinalMarker = 0xFFFF;

struct ClassAtom {
  uint16_t atom;
  ControlKind kind;
};
constexpr ClassAtom kClassAtoms[] = {
    {0x0080, ControlKind::Button},  {0x0081, ControlKind::Edit},      {0x0082, ControlKind::Static},
    {0x0083, ControlKind::ListBox}, {0x0084, ControlKind::ScrollBar}, {0x0085, ControlKind::ComboBox},
};

struct ClassName {
  const wchar_t* name;
  ControlKind kind;
};
constexpr ClassName kClassNames[] = {
    {L"button", ControlKind::Button},
    {L"edit", ControlKind::Edit},
    {L"static", ControlKind::Static},
    {L"listbox", ControlKind::ListBox},
    {L"scrollbar", ControlKind::ScrollBar},
    {L"combobox", ControlKind::ComboBox},
    {L"syslistview32", ControlKind::ListView},
    {L"msctls_progress32", ControlKind::Progress},
    {L"sysipaddress32", ControlKind::IpAddress},
    {L"sysanimate32", ControlKind::Animation},
};

bool readTextOrOrdinal(ByteReader& in, TextOrOrdinal& out) {
  uint16_t first = 0;
  if (!in.u16(first)) return false;
  if (first == 0) {
    out = {};
    return true;
  }
  if (first == kOrdinalMarker) {
    out.kind = TextOrOrdinal::Kind::Ordinal;
    out.text.clear();
    return in.u16(out.ordinal);
  }
  std::u16string rest;
  if (!in.zeroTerminated(rest)) return false;
  out.kind = TextOrOrdinal::Kind::Text;
  out.ordinal = 0;
  out.text = wideFromUtf16(std::u16string(1, static_cast<char16_t>(first)) + rest);
  return true;
}

bool readItem(ByteReader& in, DialogItem& item, std::string& field) {
  field = "position";
  if (!in.alignTo4()) return false;
  field = "header";
  if (!in.u32(item.helpId) || !in.u32(item.exStyle) || !in.u32(item.style) || !in.i16(item.x) || !in.i16(item.y) ||
      !in.i16(item.cx) || !in.i16(item.cy) || !in.u32(item.id)) {
    return false;
  }
  field = "class";
  if (!readTextOrOrdinal(in, item.windowClass)) return false;
  field = "title";
  if (!readTextOrOrdinal(in, item.title)) return false;
  field = "creation data";
  uint16_t extraCount = 0;
  if (!in.u16(extraCount) || in.remaining() < extraCount) return false;
  item.extra.assign(in.here(), in.here() + extraCount);
  in.skip(extraCount);
  return true;
}

}  // namespace

ControlKind DialogItem::kind() const {
  if (windowClass.kind == TextOrOrdinal::Kind::Ordinal) {
    for (const ClassAtom& atom : kClassAtoms) {
      if (atom.atom == windowClass.ordinal) return atom.kind;
    }
    return ControlKind::Custom;
  }
  std::wstring lower;
  for (wchar_t c : windowClass.text) lower.push_back(static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c))));
  for (const ClassName& name : kClassNames) {
    if (lower == name.name) return name.kind;
  }
  return ControlKind::Custom;
}

bool parseDialogTemplate(const uint8_t* data, size_t size, DialogTemplate& out, std::string& error) {
  out = {};
  ByteReader in(data, size);
  if (!in.u16(out.version) || !in.u16(out.signature)) {
    error = "header truncated";
    return false;
  }
  if (out.version != kExtendedVersion || out.signature != kExtendedSignature) {
    error = "not an extended dialog template (version " + std::to_string(out.version) + ", signature " +
            std::to_string(out.signature) + ")";
    return false;
  }
  uint16_t itemCount = 0;
  if (!in.u32(out.helpId) || !in.u32(out.exStyle) || !in.u32(out.style) || !in.u16(itemCount) || !in.i16(out.x) ||
      !in.i16(out.y) || !in.i16(out.cx) || !in.i16(out.cy)) {
    error = "header truncated";
    return false;
  }
  if (!readTextOrOrdinal(in, out.menu) || !readTextOrOrdinal(in, out.windowClass) ||
      !readTextOrOrdinal(in, out.title)) {
    error = "menu, class or title truncated";
    return false;
  }
  out.hasFont = (out.style & kDialogSetFont) != 0;
  if (out.hasFont) {
    std::u16string face;
    if (!in.u16(out.font.pointSize) || !in.u16(out.font.weight) || !in.u8(out.font.italic) ||
        !in.u8(out.font.charset) || !in.zeroTerminated(face)) {
      error = "font block truncated";
      return false;
    }
    out.font.typeface = wideFromUtf16(face);
  }
  for (size_t i = 0; i < itemCount; ++i) {
    std::string field;
    DialogItem item;
    if (!readItem(in, item, field)) {
      error = "item " + std::to_string(i) + " of " + std::to_string(itemCount) + " truncated (" + field + ")";
      out.items.clear();
      return false;
    }
    out.items.push_back(std::move(item));
  }
  return true;
}

}  // namespace ui
