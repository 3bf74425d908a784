#pragma once
// An IP address control on screen: four parts between dots, edited as AddressEditing does it,
// with a caret while the control has the dialog's focus. Ctrl+V, Shift+Insert and the middle
// mouse button paste a dotted address. A part set to 255 because more was typed shows the
// allowed range in a note under the field until the next key or click.
#include <FL/Fl_Widget.H>

#include "ui/IpAddressControl.h"
#include "ui/desktop/AddressEditing.h"
#include "ui/desktop/ControlView.h"
#include "ui/desktop/FltkFonts.h"

namespace ui::desktop {

class AddressWidget final : public Fl_Widget, public ControlView {
 public:
  AddressWidget(IpAddressControl& address, FltkFonts& fonts);

  Fl_Widget& widget() override { return *this; }
  void detach() override { address_ = nullptr; }
  void contentChanged() override;
  bool key(int key, int state, const char* text) override;

  void draw() override;
  int handle(int event) override;

 protected:
  const Control* control() const override { return address_; }

 private:
  // Hands the edited parts to the control when they changed; shows what the caret did.
  void edited(bool changed);
  void drawNote();

  IpAddressControl* address_;
  FltkFonts& fonts_;
  AddressEditing editing_;
  bool typing_ = false;  // the control's content changes because of this widget
  bool note_ = false;
};

}  // namespace ui::desktop
