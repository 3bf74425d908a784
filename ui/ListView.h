#pragma once
// A report-style list view: columns with headers and widths, items with one text per column,
// per-item states (selected, focused), a selection mark and the full-row-selection setting.
#include <cstdint>
#include <string>
#include <vector>

#include "ui/Control.h"

namespace ui {

constexpr uint32_t kItemFocused = 0x1;   // LVIS_FOCUSED
constexpr uint32_t kItemSelected = 0x2;  // LVIS_SELECTED
constexpr int kAllItems = -1;
constexpr int kNoItem = -1;

enum class ColumnAlign { Left, Right, Center };

struct ListColumn {
  std::wstring header;
  int width = 0;
  ColumnAlign align = ColumnAlign::Left;
};

class ListView final : public Control {
 public:
  using Control::Control;

  // Both return the index used, or kNoItem for an index below 0; past the end means append.
  int insertColumn(int index, std::wstring header, int width, ColumnAlign align);
  int insertItem(int index, std::wstring text);
  bool setItemText(int item, int column, std::wstring text);
  std::wstring itemText(int item, int column) const;
  void deleteAllItems();
  int itemCount() const { return static_cast<int>(items_.size()); }
  const std::vector<ListColumn>& columns() const { return columns_; }

  // Changes the states in mask of one item, or of every item with kAllItems.
  bool setItemState(int item, uint32_t state, uint32_t mask);
  uint32_t itemState(int item) const;
  int selectedCount() const;
  std::vector<int> selectedItems() const;  // ascending
  int selectionMark() const { return selectionMark_; }
  void setSelectionMark(int item);

  bool fullRowSelect() const { return fullRowSelect_; }
  void setFullRowSelect(bool on);
  bool showSelectionAlways() const { return showSelectionAlways_; }
  void setShowSelectionAlways(bool on);

  // What the list itself does with a click before its owner hears of it: the clicked item
  // becomes the only selected one, focused and the selection mark; a click beside the items
  // (kNoItem) clears the selection.
  void click(int item);

 private:
  struct Item {
    std::vector<std::wstring> texts;
    uint32_t state = 0;
  };
  bool valid(int item) const { return item >= 0 && item < itemCount(); }

  std::vector<ListColumn> columns_;
  std::vector<Item> items_;
  int selectionMark_ = kNoItem;
  bool fullRowSelect_ = false;
  bool showSelectionAlways_ = false;
};

}  // namespace ui
