// The finishing pass over an Office Open XML package the writing library wrote. The library has
// no error cells and writes a number with 16 significant digits, which may not read back as the
// same double: the writer hands it each error value and each number as the formula of its text
// alone (an error's name, a number's shortest text that reads back as it) with that text as its
// result, and this pass makes every such cell the value itself, as the spreadsheet writes one
// (`<c t="e"><v>#N/A</v></c>`, `<c><v>0.30000000000000004</v></c>`).
#pragma once

#include <string>

namespace excel {

// A worksheet part's XML with each cell whose formula is its own text result turned into the
// value of that text: an error value when it is an error's name, else a number.
std::string ValueCellsOf(std::string sheet_xml);

// Copies the package at `from` to `to`, each worksheet part through ValueCellsOf; false when
// the package cannot be read or the copy written.
bool FinishXlsxPackage(const std::string& from, const std::string& to);

}  // namespace excel
