#include "ui/desktop/AddressWidget.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>

#include <string>

#include "ui/Window.h"
#include "ui/desktop/WidgetLook.h"

namespace ui::desktop {

namespace {

constexpr Color kNoteFace{255, 255, 225};
constexpr const char* kRangeNote = "0 \xe2\x80\x93 255";  // with an en dash
constexpr int kNoteMargin = 4;

}  // namespace

AddressWidget::AddressWidget(IpAddressControl& address, FltkFonts& fonts)
    : Fl_Widget(address.rect().left, address.rect().top, address.rect().width(), address.rect().height()),
      address_(&address),
      fonts_(fonts) {
  clear_visible_focus();
}

void AddressWidget::contentChanged() {
  if (address_ == nullptr || typing_) return;
  editing_.set(address_->fields());
  note_ = false;
}

void AddressWidget::edited(bool changed) {
  note_ = editing_.clamped();
  if (changed) {
    typing_ = true;
    address_->owner().type(address_->id(), editing_.dotted());
    typing_ = false;
  }
  redraw();
}

void AddressWidget::draw() {
  if (address_ == nullptr) return;
  useControlFont(*address_, fonts_);
  const bool focused = hasDialogFocus(*address_);
  setColor(controlBackground(*address_, kWhite));
  fl_rectf(x(), y(), w(), h());
  setColor(focused ? kSelection : kBorder);
  fl_rect(x(), y(), w(), h());
  const int part = w() / AddressEditing::kParts;
  for (int i = 0; i < AddressEditing::kParts; ++i) {
    const int left = x() + i * part;
    const std::string& text = editing_.part(i);
    setColor(address_->enabled() ? kText : kDisabledText);
    fl_draw(text.c_str(), left, y(), part, h(), FL_ALIGN_CENTER);
    if (i > 0) fl_draw(".", left - 2, y(), 4, h(), FL_ALIGN_CENTER);
    if (focused && i == editing_.caretPart()) {
      const int start = left + (part - static_cast<int>(fl_width(text.c_str()))) / 2;
      const int caret = start + static_cast<int>(fl_width(text.c_str(), editing_.caretPosition()));
      const int middle = y() + h() / 2;
      setColor(kText);
      fl_yxline(caret, middle - fl_height() / 2, middle + fl_height() / 2);
    }
  }
  if (note_) drawNote();
}

// Under the field, over the dialog: the window draws every control after its background.
void AddressWidget::drawNote() {
  const int width = static_cast<int>(fl_width(kRangeNote)) + 2 * kNoteMargin;
  const int height = fl_height() + 2 * kNoteMargin;
  const int left = x() + w() / 2 - width / 2;
  const int top = y() + h() + 2;
  setColor(kNoteFace);
  fl_rectf(left, top, width, height);
  setColor(kText);
  fl_rect(left, top, width, height);
  fl_draw(kRangeNote, left + kNoteMargin, top + kNoteMargin + fl_height() - fl_descent());
}

int AddressWidget::handle(int event) {
  if (address_ == nullptr) return 0;
  switch (event) {
    case FL_PUSH:
      if (!address_->acceptsInput()) return 1;
      address_->owner().setFocus(address_);
      note_ = false;
      // The middle button pastes the primary selection, as X programs do.
      if (Fl::event_button() == FL_MIDDLE_MOUSE) Fl::paste(*this, 0);
      redraw();
      return 1;
    case FL_PASTE:
      edited(editing_.paste(Fl::event_text() != nullptr ? Fl::event_text() : ""));
      return 1;
    default:
      return 0;
  }
}

bool AddressWidget::key(int key, int state, const char* text) {
  if (address_ == nullptr || !address_->acceptsInput()) return false;
  const bool control = (state & FL_CTRL) != 0;
  if ((control && key == 'v') || ((state & FL_SHIFT) && key == FL_Insert)) {
    Fl::paste(*this, 1);
    return true;
  }
  switch (key) {
    case FL_BackSpace: edited(editing_.backspace()); return true;
    case FL_Delete: edited(editing_.deleteForward()); return true;
    case FL_Left: editing_.left(); edited(false); return true;
    case FL_Right: editing_.right(); edited(false); return true;
    case FL_Home: editing_.home(); edited(false); return true;
    case FL_End: editing_.end(); edited(false); return true;
    default: break;
  }
  if (control || text == nullptr || text[0] == '\0' || text[1] != '\0') return false;
  if (text[0] >= '0' && text[0] <= '9') {
    edited(editing_.typeDigit(text[0]));
    return true;
  }
  if (text[0] == '.' || text[0] == ' ') {
    edited(editing_.typeDot());
    return true;
  }
  return false;
}

}  // namespace ui::desktop
