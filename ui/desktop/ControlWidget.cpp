/*
 * Draws a dialog control that has no native widget, and turns the mouse and keys on it into the
 * owner window's clicks and focus changes. draw clips to the widget and picks a painter by the
 * control's kind. handle tracks a pressed button through push, drag and release. Animation state
 * (clip, current frame, plays left) lives on the widget and is advanced by an FLTK timeout that
 * contentChanged starts or stops as the control's clip and playing flag change. detach stops the
 * timer and nulls control_, after which the entry points return early.
 */
#include "ui/desktop/ControlWidget.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <chrono>

#include "platform/Text.h"
#include "ui/AnimationControl.h"
#include "ui/ProgressBar.h"
#include "ui/Window.h"
#include "ui/desktop/TextLines.h"
#include "ui/desktop/WidgetLook.h"
#include "ui/Styles.h"

namespace ui::desktop {

namespace {

constexpr Color kProgress{6, 176, 37};

void frameRect(int x, int y, int w, int h, Color c) {
  setColor(c);
  fl_rect(x, y, w, h);
}

// FLTK's timeouts are in seconds.
double seconds(std::chrono::microseconds interval) { return std::chrono::duration<double>(interval).count(); }

int measure(const std::string& text) { return static_cast<int>(fl_width(text.c_str())); }

}  // namespace

ControlWidget::ControlWidget(Control& control, FltkFonts& fonts)
    : Fl_Widget(control.rect().left, control.rect().top, control.rect().width(), control.rect().height()),
      control_(&control),
      fonts_(fonts) {
  // FLTK draws no focus box of its own; drawButton draws the dialog focus itself.
  clear_visible_focus();
}

// Removes any pending timeout so animationTick never runs on a destroyed widget.
ControlWidget::~ControlWidget() { stopAnimation(); }

void ControlWidget::detach() {
  stopAnimation();
  control_ = nullptr;
}

void ControlWidget::contentChanged() {
  if (control_ == nullptr) return;
  if (control_->kind() == ControlKind::Animation) {
    const auto* animation = static_cast<const AnimationControl*>(control_);
    // A new clip stops the old timer and restarts at frame 0, so the check below starts a fresh
    // timer for it.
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
  // Keeps the start frame within the frames: from 7 with 5 frames starts at frame 4.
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
  // With 5 frames, both kLastFrame and a `to` of 9 give a last frame of 4.
  const int last = animation->to() == kLastFrame ? frames - 1 : std::min(animation->to(), frames - 1);
  if (self->frame_ < last) {
    ++self->frame_;
  } else if (self->playsLeft_ == kRepeatForever || --self->playsLeft_ > 0) {
    self->frame_ = std::clamp(animation->from(), 0, frames - 1);
  } else {
    // Not re-arming the timeout ends the animation. Clearing animating_ lets contentChanged start
    // it again.
    self->animating_ = false;
    return;
  }
  self->redraw();
  Fl::repeat_timeout(seconds(animation->frameInterval()), animationTick, widget);
}

void ControlWidget::fillBackground(Color fallback) {
  setColor(controlBackground(*control_, fallback));
  fl_rectf(x(), y(), w(), h());
}

void ControlWidget::draw() {
  if (control_ == nullptr) return;
  // Keeps every painter, including long text lines, inside the widget's bounds.
  fl_push_clip(x(), y(), w(), h());
  const FltkFont font = useControlFont(*control_, fonts_);
  switch (control_->kind()) {
    case ControlKind::Button:
      drawButton();
      break;
    case ControlKind::Progress:
      drawProgress();
      break;
    case ControlKind::Animation:
      drawAnimation();
      break;
    default:
      drawText(font.embolden);
      break;
  }
  fl_pop_clip();
}

void ControlWidget::drawText(bool embolden) {
  fillBackground(kFace);
  const std::wstring text =
      (control_->style() & kStaticNoPrefix) ? control_->text() : withoutMnemonic(control_->text());
  setColor(control_->enabled() ? kText : kDisabledText);
  const uint32_t align = control_->style() & kStaticAlignMask;
  int top = y();
  for (const std::string& line : wrapText(text, w(), measure)) {
    const int width = measure(line);
    const int left = align == 1 ? x() + (w() - width) / 2 : align == 2 ? x() + w() - width : x();
    drawLine(line, left, top, embolden);
    top += fl_height();
  }
}

void ControlWidget::drawButton() {
  fillBackground(kFace);
  const bool isDefault = control_->owner().defaultButtonId() == control_->id() && control_->isPushButton();
  int bx = x(), by = y(), bw = w(), bh = h();
  if (isDefault) {
    frameRect(bx, by, bw, bh, kText);
    // The default push button gets a 1-pixel outer frame, and its box shrinks to fit inside it.
    ++bx, ++by, bw -= 2, bh -= 2;
  }
  fl_draw_box(pressed_ ? FL_DOWN_BOX : FL_UP_BOX, bx, by, bw, bh,
              fl_rgb_color(kButtonFace.red, kButtonFace.green, kButtonFace.blue));
  setColor(control_->enabled() ? kText : kDisabledText);
  const std::string label = platform::toUtf8(withoutMnemonic(control_->text()));
  fl_draw(label.c_str(), bx, by, bw, bh, FL_ALIGN_CENTER);
  if (hasDialogFocus(*control_)) drawFocusRect(bx + 3, by + 3, bw - 6, bh - 6);
}

void ControlWidget::drawProgress() {
  const auto* bar = static_cast<const ProgressBar*>(control_);
  fillBackground(kFace);
  setColor(Color{230, 230, 230});
  fl_rectf(x() + 1, y() + 1, w() - 2, h() - 2);
  frameRect(x(), y(), w(), h(), Color{188, 188, 188});
  const int range = bar->high() - bar->low();
  if (range > 0) {
    // With w() 102, low 0, high 100 and position 40, the fill is 100 * 40 / 100 = 40 pixels. A
    // range of zero or less draws no fill.
    const int filled = (w() - 2) * (bar->position() - bar->low()) / range;
    setColor(kProgress);
    fl_rectf(x() + 1, y() + 1, filled, h() - 2);
  }
}

void ControlWidget::drawAnimation() {
  fillBackground(kFace);
  const auto& frames = static_cast<const AnimationControl*>(control_)->frames();
  if (frames.empty()) return;
  // startAnimation and animationTick keep frame_ within the frame list.
  const Bitmap& frame = frames[static_cast<size_t>(frame_)];
  const bool centre = control_->style() & kAnimationCentre;
  const int left = centre ? x() + (w() - frame.width) / 2 : x();
  const int top = centre ? y() + (h() - frame.height) / 2 : y();
  static_assert(sizeof(Color) == 3, "a bitmap's pixels are packed RGB");
  // Each pixel is 3 bytes, so a row spans width * 3 bytes.
  fl_draw_image(reinterpret_cast<const uchar*>(frame.pixels.data()), left, top, frame.width, frame.height, 3,
                frame.width * 3);
}

int ControlWidget::handle(int event) {
  if (control_ == nullptr) return 0;
  Window& window = control_->owner();
  switch (event) {
    case FL_PUSH:
      // A press on a disabled control, or with any button but the left, is consumed without
      // effect.
      if (!control_->acceptsInput() || Fl::event_button() != FL_LEFT_MOUSE) return 1;
      if (control_->kind() == ControlKind::Button) {
        pressed_ = true;
        redraw();
      } else if (control_->style() & kStyleTabStop) {
        window.setFocus(control_);
      }
      return 1;
    case FL_DRAG:
      if (control_->kind() == ControlKind::Button) {
        // Dragging off the button raises it, and dragging back presses it again. It redraws only
        // when that state changes.
        const bool inside = Fl::event_inside(this);
        if (inside != pressed_) {
          pressed_ = inside;
          redraw();
        }
      }
      return 1;
    case FL_RELEASE:
      // A click fires only when the release comes while the button still shows pressed, that is,
      // inside it.
      if (control_->kind() == ControlKind::Button && pressed_) {
        pressed_ = false;
        redraw();
        // The handler may end the dialog and destroy this widget's window afterwards.
        window.click(control_->id());
      }
      return 1;
    default:
      return 0;
  }
}

// Only Space on an input-taking button clicks. Other keys return false so that the caller can
// handle them.
bool ControlWidget::key(int key, int, const char*) {
  if (control_ == nullptr || !control_->acceptsInput()) return false;
  if (control_->kind() != ControlKind::Button || key != ' ') return false;
  control_->owner().click(control_->id());
  return true;
}

}  // namespace ui::desktop
