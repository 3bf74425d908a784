#include "ui/desktop/TextFieldWidget.h"

#include <FL/Fl.H>
#include <FL/Fl_Scrollbar.H>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/Text.h"
#include "ui/Window.h"
#include "ui/desktop/WidgetLook.h"
#include "ui/Styles.h"

namespace ui::desktop {

namespace {


// Line feeds as the text display takes them.
std::string displayText(const std::wstring& text) {
  std::string out = platform::toUtf8(text);
  std::erase(out, '\r');
  return out;
}

}  // namespace

TextFieldWidget::TextFieldWidget(Control& control, FltkFonts& fonts)
    : Fl_Text_Display(control.rect().left, control.rect().top, control.rect().width(), control.rect().height()),
      control_(&control),
      fonts_(fonts) {
  end();
  buffer(text_);
  box(kFieldBox);
  selection_color(flColor(kSelection));
  if (control.style() & kEditMultiLine) wrap_mode(WRAP_AT_BOUNDS, 0);
  // The dialog's focus is the framework's: FLTK's stays off the controls, so that every key
  // reaches the dialog.
  clear_visible_focus();
  mVScrollBar->clear_visible_focus();
  mHScrollBar->clear_visible_focus();
}

// The display lets go of the buffer first: it is a member and goes before the base.
TextFieldWidget::~TextFieldWidget() { buffer(nullptr); }

void TextFieldWidget::contentChanged() {
  if (control_ == nullptr) return;
  const FltkFont font = useControlFont(*control_, fonts_);
  textfont(font.face);
  textsize(font.size);
  const std::string shown = displayText(control_->text());
  char* current = text_.text();
  if (shown != current) text_.text(shown.c_str());
  free(current);
}

void TextFieldWidget::draw() {
  if (control_ == nullptr) return;
  color(flColor(controlBackground(*control_, kWhite)));
  textcolor(flColor(control_->enabled() ? kText : kDisabledText));
  Fl_Text_Display::draw();
  if (hasDialogFocus(*control_)) drawFocusRect(x() + 1, y() + 1, w() - 2, h() - 2);
}

int TextFieldWidget::handle(int event) {
  if (control_ == nullptr) return 0;
  switch (event) {
    case FL_FOCUS:
    case FL_UNFOCUS:
      return 0;
    case FL_PUSH:
      if (!control_->acceptsInput()) return 1;
      if (control_->style() & kStyleTabStop) control_->owner().setFocus(control_);
      // Middle and right clicks would paste into a text that is only shown.
      if (Fl::event_button() != FL_LEFT_MOUSE) return 1;
      return Fl_Text_Display::handle(event);
    default:
      return Fl_Text_Display::handle(event);
  }
}

void TextFieldWidget::copySelection() {
  char* selected = text_.selection_text();
  if (*selected != '\0') Fl::copy(selected, static_cast<int>(std::char_traits<char>::length(selected)), 1);
  free(selected);
}

bool TextFieldWidget::key(int key, int state, const char*) {
  if (control_ == nullptr || !control_->acceptsInput()) return false;
  const bool control = (state & FL_CTRL) != 0;
  if (control && (key == 'c' || key == FL_Insert)) {
    copySelection();
    return true;
  }
  if (control && key == 'a') {
    text_.select(0, text_.length());
    return true;
  }
  int top = mTopLineNum;
  const int page = std::max(1, mNVisibleLines - 1);
  switch (key) {
    case FL_Up: top -= 1; break;
    case FL_Down: top += 1; break;
    case FL_Page_Up: top -= page; break;
    case FL_Page_Down: top += page; break;
    case FL_Home: top = 1; break;
    case FL_End: top = mNBufferLines + 1; break;
    default: return false;
  }
  scroll(std::max(1, top), 0);
  return true;
}

}  // namespace ui::desktop
