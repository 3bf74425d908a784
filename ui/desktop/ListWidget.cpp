#include "ui/desktop/ListWidget.h"

#include <FL/Fl.H>
#include <FL/Fl_Scrollbar.H>
#include <FL/fl_draw.H>

#include <algorithm>

#include "platform/Text.h"
#include "ui/Window.h"
#include "ui/desktop/WidgetLook.h"

namespace ui::desktop {

namespace {

// Rows of the text height plus 4, a header of the text height plus 6.
constexpr int kRowExtra = 4;
constexpr int kHeaderExtra = 6;
constexpr int kWheelRows = 3;

}  // namespace

ListWidget::ListWidget(ListView& list, FltkFonts& fonts)
    : Fl_Table(list.rect().left, list.rect().top, list.rect().width(), list.rect().height()), list_(&list), fonts_(fonts) {
  end();
  // The table draws its box last, over its scroll bars: a frame only, the inside filled below.
  box(kFieldFrame);
  table_box(FL_FLAT_BOX);
  row_header(0);
  col_resize(0);
  row_resize(0);
  // The dialog's focus is the framework's: FLTK's stays off the controls, so that every key
  // reaches the dialog.
  clear_visible_focus();
  vscrollbar->clear_visible_focus();
  hscrollbar->clear_visible_focus();
}

void ListWidget::contentChanged() {
  if (list_ == nullptr) return;
  color(flColor(controlBackground(*list_, kWhite)));
  table->color(color());
  useControlFont(*list_, fonts_);
  const auto& columns = list_->columns();
  col_header(columns.empty() ? 0 : 1);
  col_header_height(fl_height() + kHeaderExtra);
  cols(std::max<int>(1, static_cast<int>(columns.size())));
  if (columns.empty()) {
    col_width(0, w() - 2);
  } else {
    for (size_t c = 0; c < columns.size(); ++c) col_width(static_cast<int>(c), columns[c].width);
  }
  rows(list_->itemCount());
  rowHeight_ = fl_height() + kRowExtra;
  row_height_all(rowHeight_);
  focusRow_ = std::clamp(focusRow_, 0, std::max(0, list_->itemCount() - 1));
  redraw();
}

void ListWidget::draw_cell(TableContext context, int row, int column, int x, int y, int w, int h) {
  if (list_ == nullptr) return;
  switch (context) {
    case CONTEXT_STARTPAGE:
      useControlFont(*list_, fonts_);
      break;
    case CONTEXT_COL_HEADER:
      drawHeader(column, x, y, w, h);
      break;
    case CONTEXT_CELL:
      drawItem(row, column, x, y, w, h);
      break;
    default:
      break;
  }
}

void ListWidget::drawHeader(int column, int x, int y, int w, int h) {
  fl_push_clip(x, y, w, h);
  setColor(kFace);
  fl_rectf(x, y, w, h);
  const auto& columns = list_->columns();
  if (static_cast<size_t>(column) < columns.size()) {
    setColor(kText);
    drawLine(platform::toUtf8(columns[column].header), x + kTextMargin + 2, y + 3);
  }
  setColor(kBorder);
  fl_yxline(x + w - 1, y + 1, y + h - 3);
  fl_pop_clip();
}

void ListWidget::drawItem(int row, int column, int x, int y, int w, int h) {
  const bool focused = hasDialogFocus(*list_);
  const bool selected = list_->itemState(row) & kItemSelected;
  const bool mark = selected && (focused || list_->showSelectionAlways()) && (column == 0 || list_->fullRowSelect());
  fl_push_clip(x, y, w, h);
  setColor(mark ? (focused ? kSelection : kInactiveSelection) : controlBackground(*list_, kWhite));
  fl_rectf(x, y, w, h);
  setColor(mark && focused ? kWhite : kText);
  fl_push_clip(x, y, std::max(0, w - kTextMargin), h);
  drawLine(platform::toUtf8(list_->itemText(row, column)), x + kTextMargin + 2, y + 2);
  fl_pop_clip();
  fl_pop_clip();
}

void ListWidget::drawFocusRow() {
  int left = 0, top = 0, width = 0, height = 0;
  if (list_->itemCount() == 0) {
    // An empty list shows its focus where the first row would be.
    left = tix;
    top = tiy;
    width = tiw;
    height = rowHeight_;
  } else {
    if (find_cell(CONTEXT_CELL, focusRow_, 0, left, top, width, height) != 0) return;
    int lastLeft = 0, lastTop = 0, lastWidth = 0, lastHeight = 0;
    find_cell(CONTEXT_CELL, focusRow_, cols() - 1, lastLeft, lastTop, lastWidth, lastHeight);
    width = lastLeft + lastWidth - left;
  }
  fl_push_clip(tix, tiy, tiw, tih);
  drawFocusRect(left, top, width, height);
  fl_pop_clip();
}

void ListWidget::draw() {
  if (list_ == nullptr) return;
  Fl_Table::draw();
  if (hasDialogFocus(*list_)) drawFocusRow();
}

int ListWidget::wholeRowsShown() const { return std::max(1, tih / std::max(1, rowHeight_)); }

void ListWidget::moveFocusRow(int row) {
  focusRow_ = std::clamp(row, 0, std::max(0, list_->itemCount() - 1));
  const int whole = wholeRowsShown();
  if (focusRow_ < row_position()) {
    row_position(focusRow_);
  } else if (focusRow_ >= row_position() + whole) {
    row_position(focusRow_ - whole + 1);
  }
  redraw();
}

void ListWidget::clickAtPointer() {
  int row = 0, column = 0;
  ResizeFlag resize = RESIZE_NONE;
  const TableContext at = cursor2rowcol(row, column, resize);
  if (at == CONTEXT_COL_HEADER) return;
  const bool onItem = at == CONTEXT_CELL && row >= 0 && row < list_->itemCount();
  if (onItem) focusRow_ = row;
  // The window's handler may end the dialog; nothing here is touched afterwards.
  list_->owner().clickListItem(list_->id(), onItem ? row : kNoItem);
}

int ListWidget::handle(int event) {
  if (list_ == nullptr) return 0;
  switch (event) {
    case FL_FOCUS:
    case FL_UNFOCUS:
      return 0;
    case FL_PUSH:
      if (!list_->acceptsInput()) return 1;
      if ((vscrollbar->visible() && Fl::event_inside(vscrollbar)) ||
          (hscrollbar->visible() && Fl::event_inside(hscrollbar))) {
        return Fl_Table::handle(event);
      }
      if (Fl::event_button() == FL_LEFT_MOUSE) clickAtPointer();
      return 1;
    case FL_MOUSEWHEEL:
      if (Fl::event_dy() == 0 || !vscrollbar->visible()) return 0;
      row_position(std::max(0, row_position() + Fl::event_dy() * kWheelRows));
      return 1;
    default:
      return Fl_Table::handle(event);
  }
}

bool ListWidget::key(int key, int, const char*) {
  if (list_ == nullptr || !list_->acceptsInput()) return false;
  const int whole = wholeRowsShown();
  switch (key) {
    case FL_Up: moveFocusRow(focusRow_ - 1); return true;
    case FL_Down: moveFocusRow(focusRow_ + 1); return true;
    case FL_Page_Up: moveFocusRow(focusRow_ - whole); return true;
    case FL_Page_Down: moveFocusRow(focusRow_ + whole); return true;
    case FL_Home: moveFocusRow(0); return true;
    case FL_End: moveFocusRow(list_->itemCount() - 1); return true;
    case ' ':
      if (focusRow_ < list_->itemCount()) list_->owner().clickListItem(list_->id(), focusRow_);
      return true;
    default:
      return false;
  }
}

}  // namespace ui::desktop
