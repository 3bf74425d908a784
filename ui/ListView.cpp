#include "ui/ListView.h"

#include <algorithm>

namespace ui {

int ListView::insertColumn(int index, std::wstring header, int width, ColumnAlign align) {
  if (index < 0) return kNoItem;
  index = std::min(index, static_cast<int>(columns_.size()));
  columns_.insert(columns_.begin() + index, ListColumn{std::move(header), width, align});
  changed(ControlChange::Content);
  return index;
}

int ListView::insertItem(int index, std::wstring text) {
  if (index < 0) return kNoItem;
  index = std::min(index, itemCount());
  Item item;
  item.texts.push_back(std::move(text));
  items_.insert(items_.begin() + index, std::move(item));
  if (selectionMark_ >= index) ++selectionMark_;
  changed(ControlChange::Content);
  return index;
}

bool ListView::setItemText(int item, int column, std::wstring text) {
  if (!valid(item) || column < 0) return false;
  std::vector<std::wstring>& texts = items_[item].texts;
  if (static_cast<size_t>(column) >= texts.size()) texts.resize(column + 1);
  texts[column] = std::move(text);
  changed(ControlChange::Content);
  return true;
}

std::wstring ListView::itemText(int item, int column) const {
  if (!valid(item) || column < 0 || static_cast<size_t>(column) >= items_[item].texts.size()) return {};
  return items_[item].texts[column];
}

void ListView::deleteAllItems() {
  items_.clear();
  selectionMark_ = kNoItem;
  changed(ControlChange::Content);
}

bool ListView::setItemState(int item, uint32_t state, uint32_t mask) {
  if (item != kAllItems && !valid(item)) return false;
  for (int i = 0; i < itemCount(); ++i) {
    if (item == kAllItems || item == i) items_[i].state = (items_[i].state & ~mask) | (state & mask);
  }
  changed(ControlChange::Content);
  return true;
}

uint32_t ListView::itemState(int item) const { return valid(item) ? items_[item].state : 0; }

int ListView::selectedCount() const { return static_cast<int>(selectedItems().size()); }

std::vector<int> ListView::selectedItems() const {
  std::vector<int> selected;
  for (int i = 0; i < itemCount(); ++i) {
    if (items_[i].state & kItemSelected) selected.push_back(i);
  }
  return selected;
}

void ListView::setSelectionMark(int item) {
  selectionMark_ = valid(item) ? item : kNoItem;
  changed(ControlChange::Content);
}

void ListView::setFullRowSelect(bool on) {
  fullRowSelect_ = on;
  changed(ControlChange::Content);
}

void ListView::setShowSelectionAlways(bool on) {
  showSelectionAlways_ = on;
  changed(ControlChange::Content);
}

void ListView::click(int item) {
  for (int i = 0; i < itemCount(); ++i) items_[i].state = i == item ? kItemSelected | kItemFocused : 0;
  if (valid(item)) selectionMark_ = item;
  changed(ControlChange::Content);
}

}  // namespace ui
