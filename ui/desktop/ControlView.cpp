#include "ui/desktop/ControlView.h"

#include "ui/IpAddressControl.h"
#include "ui/ListView.h"
#include "ui/desktop/AddressWidget.h"
#include "ui/desktop/ControlWidget.h"
#include "ui/desktop/ListWidget.h"
#include "ui/desktop/TextFieldWidget.h"

namespace ui::desktop {

void ControlView::sync() {
  const Control* shown = control();
  if (shown == nullptr) return;
  const Rect& r = shown->rect();
  widget().resize(r.left, r.top, r.width(), r.height());
  if (shown->visible()) {
    widget().show();
  } else {
    widget().hide();
  }
}

ControlView* makeControlView(Control& control, FltkFonts& fonts) {
  ControlView* view = nullptr;
  switch (control.kind()) {
    case ControlKind::Edit: view = new TextFieldWidget(control, fonts); break;
    case ControlKind::ListView: view = new ListWidget(static_cast<ListView&>(control), fonts); break;
    case ControlKind::IpAddress: view = new AddressWidget(static_cast<IpAddressControl&>(control), fonts); break;
    default: view = new ControlWidget(control, fonts); break;
  }
  view->sync();
  view->contentChanged();
  return view;
}

}  // namespace ui::desktop
