#pragma once
// A plain-text table on the console: a heading row and aligned columns, two blanks apart.
#include <string>
#include <vector>

#include "NoGuiUpdateMode/Console.h"

namespace nogui {

using TableRow = std::vector<std::wstring>;

void printTable(Console& console, const TableRow& heading, const std::vector<TableRow>& rows);

}  // namespace nogui
