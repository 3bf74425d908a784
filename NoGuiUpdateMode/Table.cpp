#include "NoGuiUpdateMode/Table.h"

#include <algorithm>

namespace nogui {

void printTable(Console& console, const TableRow& heading, const std::vector<TableRow>& rows) {
  std::vector<size_t> widths(heading.size());
  for (size_t c = 0; c < heading.size(); ++c) widths[c] = heading[c].size();
  for (const TableRow& row : rows) {
    for (size_t c = 0; c < row.size() && c < widths.size(); ++c) widths[c] = std::max(widths[c], row[c].size());
  }
  const auto print = [&](const TableRow& row) {
    std::wstring line = L" ";
    for (size_t c = 0; c < widths.size(); ++c) {
      const std::wstring cell = c < row.size() ? row[c] : L"";
      line += L" " + cell;
      if (c + 1 < widths.size()) line += std::wstring(widths[c] - cell.size() + 1, L' ');
    }
    console.writeLine(line);
  };
  print(heading);
  for (const TableRow& row : rows) print(row);
}

}  // namespace nogui
