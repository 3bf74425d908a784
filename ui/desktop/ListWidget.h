#pragma once
// A report-style list view on screen: FLTK's table with the control's column headers and items,
// its scroll bars when the rows overflow (drag, click, wheel), and the selection the framework
// keeps. A click on a row is the list's click. The list's own focus row (drawn as a dotted
// rectangle while the list has the dialog's focus) moves with Up, Down, Page Up, Page Down, Home
// and End without changing the selection; Space clicks the focus row.
#include <FL/Fl_Table.H>

#include "ui/ListView.h"
#include "ui/desktop/ControlView.h"
#include "ui/desktop/FltkFonts.h"

namespace ui::desktop {

class ListWidget final : public Fl_Table, public ControlView {
 public:
  ListWidget(ListView& list, FltkFonts& fonts);

  Fl_Widget& widget() override { return *this; }
  void detach() override { list_ = nullptr; }
  void contentChanged() override;
  bool key(int key, int state, const char* text) override;

  void draw() override;
  int handle(int event) override;

 protected:
  const Control* control() const override { return list_; }
  void draw_cell(TableContext context, int row, int column, int x, int y, int w, int h) override;

 private:
  void drawHeader(int column, int x, int y, int w, int h);
  void drawItem(int row, int column, int x, int y, int w, int h);
  void drawFocusRow();
  // Rows that show whole between the header and the bottom.
  int wholeRowsShown() const;
  void moveFocusRow(int row);
  void clickAtPointer();

  ListView* list_;
  FltkFonts& fonts_;
  int rowHeight_ = 1;
  int focusRow_ = 0;
};

}  // namespace ui::desktop
