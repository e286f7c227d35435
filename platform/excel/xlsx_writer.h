// Workbooks written as Office Open XML, for a person to open in another spreadsheet program: one
// sheet per worksheet with its name, each cell's value, number format, bold, borders and comment,
// the fitted column widths, hidden gridlines and the sheet's protection. Written only: the stand-in's own file (workbook_file.h) is the
// one that reopens with reports and macro modules.
#pragma once

#include <string>
#include <string_view>

namespace excel {

class Workbook;

// Whether the file name asks for this format: it ends in ".xlsx", in any case.
bool IsXlsxFileName(std::string_view path);

// Writes the workbook to the file (a relative path names a file in the home folder), replacing
// it atomically once the whole workbook has been written. A formula cell is written as its last
// computed value, since the other program knows none of the add-in's functions. The workbook
// keeps its own name and folder. Raises with a message naming the sheet or cell the format cannot
// hold, or the file that could not be written; the file stays as it was then.
void SaveXlsxFile(const Workbook& book, const std::string& path);

// Removes the work folders that killed saves left in the home folder: a saving process holds its
// folder locked, so only folders no live process owns go.
void RemoveStaleXlsxWork();

}  // namespace excel
