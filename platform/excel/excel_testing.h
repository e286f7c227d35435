// Faults a test injects into the spreadsheet; the system never includes this header.
#pragma once

#include <string>

#include "excel/application.h"
#include "excel/command_bar.h"
#include "excel/workbook.h"
#include "excel/worksheet.h"

namespace excel::inject {

// The member of that kind of object ("Range", "Value") raises from now on.
inline void FailMember(Application& app, std::string object, std::string member) {
  app.GetFaults().FailMember(std::move(object), std::move(member));
}
// Worksheet.Range answers no object: empty in Excel 95, null in the later versions.
inline void AnswerRangeWithoutDispatch(Application& app) {
  app.GetFaults().range_without_dispatch = true;
}
inline void ClearFaults(Application& app) { app.GetFaults().Clear(); }

// As a person deleting the sheet, closing the workbook or deleting the command bar would.
inline void DeleteWorksheet(Worksheet& sheet) { sheet.Book()->DeleteSheet(sheet); }
inline void CloseWorkbook(Workbook& book) { book.Close(); }
inline void DeleteCommandBar(Application& app, CommandBar& bar) { app.DeleteCommandBar(bar); }

}  // namespace excel::inject
