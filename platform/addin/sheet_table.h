// A worksheet's used range as an aligned table for a terminal: column letters above, row
// numbers at the left, numbers right-aligned in their cells' number formats, texts left-aligned,
// everything in UTF-8.
#pragma once

#include <ostream>

namespace excel {
class Worksheet;
}

namespace addin {

enum class TableContent { kValues, kFormulas };

// Writes lines ending in "\n"; "(empty)" for a worksheet that holds nothing. A used range of more
// than about a million cells is shown from its top; notes below the table say what was left out
// and whether the report runs into the worksheet's last row or column, followed by the notes
// (comments) of the cells shown. Ctrl-C stops it between two rows laid out or written: false.
bool PrintSheetTable(std::ostream& out, const excel::Worksheet& sheet, TableContent content);

}  // namespace addin
