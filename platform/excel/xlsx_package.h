// The finishing pass over an Office Open XML package the writing library wrote. The library has
// no error cells: the writer hands it each error value as the formula of that error alone with the
// error's name as its text result, and this pass makes every such cell an error value, as the
// spreadsheet writes one (`<c t="e"><v>#N/A</v></c>`).
#pragma once

#include <string>

namespace excel {

// A worksheet part's XML with each cell whose formula is its own text result turned into an
// error value of that name.
std::string ErrorCellsOf(std::string sheet_xml);

// Copies the package at `from` to `to`, each worksheet part through ErrorCellsOf; false when
// the package cannot be read or the copy written.
bool FinishXlsxPackage(const std::string& from, const std::string& to);

}  // namespace excel
