#include "ui/desktop/ControlWidget.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <chrono>

#include "platform/Text.h"
#include "ui/AnimationControl.h"
#include "ui/IpAddressControl.h"
#include "ui/ListView.h"
#include "ui/ProgressBar.h"
#include "ui/Window.h"
#include "ui/desktop/TextLines.h"

namespace ui::desktop {

namespace {

constexpr Color kFace{240, 240, 240};
constexpr Color kText{0, 0, 0};
constexpr Color kDisabledText{160, 160, 160};
constexpr Color kBorder{122, 122, 122};
constexpr Color kButtonFace{225, 225, 225};
constexpr Color kSelection{0, 120, 215};
constexpr Color kInactiveSelection{217, 217, 217};
constexpr Color kProgress{6, 176, 37};
constexpr uint32_t kStaticAlignMask = 0x3;    // SS_LEFT, SS_CENTER, SS_RIGHT
constexpr uint32_t kStaticNoPrefix = 0x80;    // SS_NOPREFIX
constexpr uint32_t kEditMultiLine = 0x0004;   // ES_MULTILINE
constexpr uint32_t kAnimationCentre = 0x0001; // ACS_CENTER
constexpr int kTextMargin = 3;

void setColor(Color c) { fl_color(c.red, c.green, c.blue); }

void frameRect(int x, int y, int w, int h, Color c) {
  setColor(c);
  fl_rect(x, y, w, h);
}

// FLTK's timeouts are in seconds.
double seconds(std::chrono::microseconds interval) { return std::chrono::duration<double>(interval).count(); }

int measure(const std::string& text) { return static_cast<int>(fl_width(text.c_str())); }

// One line at the top of a box, with the font's ascent below its top.
void drawLine(const std::string& line, int x, int top) { fl_draw(line.c_str(), x, top + fl_height() - fl_descent()); }

}  // namespace

ControlWidget::ControlWidget(Control& control, FltkFonts& fonts)
    : Fl_Widget(control.rect().left, control.rect().top, control.rect().width(), control.rect().height()),
      control_(&control),
      fonts_(fonts) {
  clear_visible_focus();
  sync();
  contentChanged();
}

ControlWidget::~ControlWidget() { stopAnimation(); }

void ControlWidget::detach() {
  stopAnimation();
  control_ = nullptr;
}

void ControlWidget::sync() {
  if (control_ == nullptr) return;
  const Rect& r = control_->rect();
  resize(r.left, r.top, r.width(), r.height());
  if (control_->visible()) {
    show();
  } else {
    hide();
  }
}

void ControlWidget::contentChanged() {
  if (control_ == nullptr) return;
  // By kind: the control objects were made outside this module.
  if (control_->kind() == ControlKind::IpAddress && !typing_) {
    const auto* address = static_cast<const IpAddressControl*>(control_);
    typedAddress_.clear();
    const auto& fields = address->fields();
    int last = -1;
    for (int i = 0; i < 4; ++i) {
      if (fields[i] != IpAddressControl::kBlank) last = i;
    }
    for (int i = 0; i <= last; ++i) {
      if (i > 0) typedAddress_ += L'.';
      if (fields[i] != IpAddressControl::kBlank) typedAddress_ += std::to_wstring(fields[i]);
    }
  }
  if (control_->kind() == ControlKind::Animation) {
    const auto* animation = static_cast<const AnimationControl*>(control_);
    if (animation->clip() != clipPath_) {
      stopAnimation();
      clipPath_ = animation->clip();
      frame_ = 0;
    }
    if (animation->playing() && !animating_) {
      startAnimation();
    } else if (!animation->playing()) {
      stopAnimation();
    }
  }
}

void ControlWidget::startAnimation() {
  auto* animation = static_cast<AnimationControl*>(control_);
  if (animation->frames().empty()) return;
  frame_ = std::clamp(animation->from(), 0, static_cast<int>(animation->frames().size()) - 1);
  playsLeft_ = animation->repeat();
  animating_ = true;
  Fl::add_timeout(seconds(animation->frameInterval()), animationTick, this);
}

void ControlWidget::stopAnimation() {
  if (!animating_) return;
  Fl::remove_timeout(animationTick, this);
  animating_ = false;
}

void ControlWidget::animationTick(void* widget) {
  auto* self = static_cast<ControlWidget*>(widget);
  if (self->control_ == nullptr) return;
  auto* animation = static_cast<AnimationControl*>(self->control_);
  const int frames = static_cast<int>(animation->frames().size());
  const int last = animation->to() == kLastFrame ? frames - 1 : std::min(animation->to(), frames - 1);
  if (self->frame_ < last) {
    ++self->frame_;
  } else if (self->playsLeft_ == kRepeatForever || --self->playsLeft_ > 0) {
    self->frame_ = std::clamp(animation->from(), 0, frames - 1);
  } else {
    self->animating_ = false;
    return;
  }
  self->redraw();
  Fl::repeat_timeout(seconds(animation->frameInterval()), animationTick, widget);
}

bool ControlWidget::hasFocus() const { return control_ != nullptr && control_->owner().focus() == control_; }

void ControlWidget::useFont() {
  LogicalFont font;
  if (control_->font()) {
    font = *control_->font();
  } else if (control_->owner().font()) {
    font = *control_->owner().font();
  } else {
    font.height = -11;
    font.face = L"Tahoma";
  }
  const FltkFont f = fonts_.fontFor(font);
  fl_font(f.face, f.size);
}

void ControlWidget::fillBackground(Color fallback) {
  const Color c = control_->owner().controlBackground(*control_).value_or(fallback);
  setColor(c);
  fl_rectf(x(), y(), w(), h());
}

void ControlWidget::draw() {
  if (control_ == nullptr) return;
  fl_push_clip(x(), y(), w(), h());
  useFont();
  switch (control_->kind()) {
    case ControlKind::Button:
      drawButton();
      break;
    case ControlKind::Edit:
      drawEdit();
      break;
    case ControlKind::ListView:
      drawList();
      break;
    case ControlKind::Progress:
      drawProgress();
      break;
    case ControlKind::IpAddress:
      drawAddress();
      break;
    case ControlKind::Animation:
      drawAnimation();
      break;
    default:
      drawText();
      break;
  }
  fl_pop_clip();
}

void ControlWidget::drawText() {
  fillBackground(kFace);
  const std::wstring text =
      (control_->style() & kStaticNoPrefix) ? control_->text() : withoutMnemonic(control_->text());
  setColor(control_->enabled() ? kText : kDisabledText);
  const uint32_t align = control_->style() & kStaticAlignMask;
  int top = y();
  for (const std::string& line : wrapText(text, w(), measure)) {
    const int width = measure(line);
    const int left = align == 1 ? x() + (w() - width) / 2 : align == 2 ? x() + w() - width : x();
    drawLine(line, left, top);
    top += fl_height();
  }
}

void ControlWidget::drawButton() {
  fillBackground(kFace);
  const bool isDefault = control_->owner().defaultButtonId() == control_->id() && control_->isPushButton();
  int bx = x(), by = y(), bw = w(), bh = h();
  if (isDefault) {
    frameRect(bx, by, bw, bh, kText);
    ++bx, ++by, bw -= 2, bh -= 2;
  }
  fl_draw_box(pressed_ ? FL_DOWN_BOX : FL_UP_BOX, bx, by, bw, bh,
              fl_rgb_color(kButtonFace.red, kButtonFace.green, kButtonFace.blue));
  setColor(control_->enabled() ? kText : kDisabledText);
  const std::string label = platform::toUtf8(withoutMnemonic(control_->text()));
  fl_draw(label.c_str(), bx, by, bw, bh, FL_ALIGN_CENTER);
  if (hasFocus()) {
    setColor(kText);
    fl_line_style(FL_DOT);
    fl_rect(bx + 3, by + 3, bw - 6, bh - 6);
    fl_line_style(0);
  }
}

void ControlWidget::drawEdit() {
  fillBackground(kWhite);
  frameRect(x(), y(), w(), h(), kBorder);
  setColor(control_->enabled() ? kText : kDisabledText);
  fl_push_clip(x() + 1, y() + 1, w() - 2, h() - 2);
  const int inner = w() - 2 * kTextMargin;
  std::vector<std::string> lines;
  if (control_->style() & kEditMultiLine) {
    lines = wrapText(control_->text(), inner, measure);
  } else {
    lines.push_back(platform::toUtf8(control_->text()));
  }
  const int visible = std::max(1, (h() - 2) / fl_height());
  scroll_ = std::clamp(scroll_, 0, std::max(0, static_cast<int>(lines.size()) - visible));
  int top = y() + 1;
  for (size_t i = static_cast<size_t>(scroll_); i < lines.size() && top < y() + h(); ++i) {
    drawLine(lines[i], x() + kTextMargin, top);
    top += fl_height();
  }
  fl_pop_clip();
}

int ControlWidget::listRowHeight() const { return fl_height() + 4; }
int ControlWidget::listHeaderHeight() const { return fl_height() + 6; }
int ControlWidget::listVisibleRows() const {
  return std::max(1, (h() - 2 - listHeaderHeight()) / std::max(1, listRowHeight()));
}

void ControlWidget::scrollListTo(int item) {
  const int rows = listVisibleRows();
  if (item < scroll_) scroll_ = item;
  if (item >= scroll_ + rows) scroll_ = item - rows + 1;
  scroll_ = std::max(0, scroll_);
}

void ControlWidget::drawList() {
  const auto* list = static_cast<const ListView*>(control_);
  fillBackground(kWhite);
  frameRect(x(), y(), w(), h(), kBorder);
  fl_push_clip(x() + 1, y() + 1, w() - 2, h() - 2);
  const int header = listHeaderHeight();
  const int row = listRowHeight();
  setColor(kFace);
  fl_rectf(x() + 1, y() + 1, w() - 2, header);
  int left = x() + 1;
  for (const ListColumn& column : list->columns()) {
    setColor(kText);
    drawLine(platform::toUtf8(column.header), left + kTextMargin + 2, y() + 4);
    left += column.width;
    setColor(kBorder);
    fl_yxline(left - 1, y() + 2, y() + header - 2);
  }
  const bool focused = hasFocus();
  int top = y() + 1 + header;
  for (int item = scroll_; item < list->itemCount() && top < y() + h(); ++item, top += row) {
    const bool selected = list->itemState(item) & kItemSelected;
    const bool highlighted = selected && (focused || list->showSelectionAlways());
    int cellLeft = x() + 1;
    for (size_t c = 0; c < std::max<size_t>(1, list->columns().size()); ++c) {
      const int width = c < list->columns().size() ? list->columns()[c].width : w() - 2;
      const bool mark = highlighted && (c == 0 || list->fullRowSelect());
      if (mark) {
        setColor(focused ? kSelection : kInactiveSelection);
        fl_rectf(cellLeft, top, width, row);
      }
      setColor(mark && focused ? kWhite : kText);
      fl_push_clip(cellLeft, top, std::max(0, width - kTextMargin), row);
      drawLine(platform::toUtf8(list->itemText(item, static_cast<int>(c))), cellLeft + kTextMargin + 2, top + 2);
      fl_pop_clip();
      cellLeft += width;
    }
  }
  fl_pop_clip();
}

void ControlWidget::drawProgress() {
  const auto* bar = static_cast<const ProgressBar*>(control_);
  fillBackground(kFace);
  setColor(Color{230, 230, 230});
  fl_rectf(x() + 1, y() + 1, w() - 2, h() - 2);
  frameRect(x(), y(), w(), h(), Color{188, 188, 188});
  const int range = bar->high() - bar->low();
  if (range > 0) {
    const int filled = (w() - 2) * (bar->position() - bar->low()) / range;
    setColor(kProgress);
    fl_rectf(x() + 1, y() + 1, filled, h() - 2);
  }
}

void ControlWidget::drawAddress() {
  const auto* address = static_cast<const IpAddressControl*>(control_);
  fillBackground(kWhite);
  frameRect(x(), y(), w(), h(), hasFocus() ? kSelection : kBorder);
  setColor(control_->enabled() ? kText : kDisabledText);
  const int field = w() / 4;
  for (int i = 0; i < 4; ++i) {
    const int left = x() + i * field;
    if (address->fields()[i] != IpAddressControl::kBlank) {
      fl_draw(std::to_string(address->fields()[i]).c_str(), left, y(), field, h(), FL_ALIGN_CENTER);
    }
    if (i > 0) fl_draw(".", left - 2, y(), 4, h(), FL_ALIGN_CENTER);
  }
}

void ControlWidget::drawAnimation() {
  fillBackground(kFace);
  const auto& frames = static_cast<const AnimationControl*>(control_)->frames();
  if (frames.empty()) return;
  const Bitmap& frame = frames[static_cast<size_t>(frame_)];
  const bool centre = control_->style() & kAnimationCentre;
  const int left = centre ? x() + (w() - frame.width) / 2 : x();
  const int top = centre ? y() + (h() - frame.height) / 2 : y();
  static_assert(sizeof(Color) == 3, "a bitmap's pixels are packed RGB");
  fl_draw_image(reinterpret_cast<const uchar*>(frame.pixels.data()), left, top, frame.width, frame.height, 3,
                frame.width * 3);
}

int ControlWidget::handle(int event) {
  if (control_ == nullptr) return 0;
  Window& window = control_->owner();
  switch (event) {
    case FL_PUSH:
      if (!control_->acceptsInput() || Fl::event_button() != FL_LEFT_MOUSE) return 1;
      if (control_->kind() == ControlKind::Button) {
        pressed_ = true;
        redraw();
      } else if (control_->kind() == ControlKind::ListView) {
        const int row = (Fl::event_y() - y() - 1 - listHeaderHeight());
        if (row < 0) return 1;
        const int item = scroll_ + row / listRowHeight();
        window.clickListItem(control_->id(), item < static_cast<const ListView*>(control_)->itemCount() ? item : kNoItem);
      } else if ((control_->style() & kStyleTabStop) || control_->kind() == ControlKind::IpAddress) {
        window.setFocus(control_);
      }
      return 1;
    case FL_DRAG:
      if (control_->kind() == ControlKind::Button) {
        const bool inside = Fl::event_inside(this);
        if (inside != pressed_) {
          pressed_ = inside;
          redraw();
        }
      }
      return 1;
    case FL_RELEASE:
      if (control_->kind() == ControlKind::Button && pressed_) {
        pressed_ = false;
        redraw();
        // The handler may end the dialog and destroy this widget's window afterwards.
        window.click(control_->id());
      }
      return 1;
    case FL_MOUSEWHEEL:
      if (control_->kind() == ControlKind::Edit || control_->kind() == ControlKind::ListView) {
        scroll_ = std::max(0, scroll_ + Fl::event_dy() * 3);
        redraw();
        return 1;
      }
      return 0;
    case FL_FOCUS:
    case FL_UNFOCUS:
      return 0;
    default:
      return 0;
  }
}

bool ControlWidget::key(int key, const char* text) {
  if (control_ == nullptr || !control_->acceptsInput()) return false;
  Window& window = control_->owner();
  switch (control_->kind()) {
    case ControlKind::Button:
      if (key != ' ') return false;
      window.click(control_->id());
      return true;
    case ControlKind::Edit:
      if (key == FL_Up || key == FL_Page_Up) {
        scroll_ = std::max(0, scroll_ - (key == FL_Up ? 1 : 10));
      } else if (key == FL_Down || key == FL_Page_Down) {
        scroll_ += key == FL_Down ? 1 : 10;
      } else {
        return false;
      }
      redraw();
      return true;
    case ControlKind::ListView: {
      const auto* list = static_cast<const ListView*>(control_);
      if ((key != FL_Up && key != FL_Down) || list->itemCount() == 0) return false;
      const int item = std::clamp(list->selectionMark() + (key == FL_Up ? -1 : 1), 0, list->itemCount() - 1);
      scrollListTo(item);
      window.clickListItem(control_->id(), item);
      return true;
    }
    case ControlKind::IpAddress: {
      if (key == FL_BackSpace) {
        if (!typedAddress_.empty()) typedAddress_.pop_back();
      } else if (text != nullptr && ((text[0] >= '0' && text[0] <= '9') || text[0] == '.') && text[1] == '\0') {
        typedAddress_ += static_cast<wchar_t>(text[0]);
      } else {
        return false;
      }
      typing_ = true;
      window.type(control_->id(), typedAddress_);
      typing_ = false;
      return true;
    }
    default:
      return false;
  }
}

}  // namespace ui::desktop
