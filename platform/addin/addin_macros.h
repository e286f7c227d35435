// The add-in's part in saving and opening workbooks with reports. On save the server writes the
// workbook's cubes and reports as macro-module files (XLServer.Save), which the add-in imports
// into the workbook in place of the ones it imported before. On open the workbook's Auto_Open runs
// through the macro runner and calls the add-in's macros below, which hand the documents back to
// the server (XLServer.AppendXML and ExecuteXML).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "addin/macro_runner.h"

namespace excel {
class Workbook;
class Worksheet;
}  // namespace excel

namespace addin {

class AddInSession;

class AddInMacros : public MacroHost {
public:
  explicit AddInMacros(AddInSession& session) : session_(session) {}

  // "IsInstalled", "Purge", "UpdateLinksToZVQ", "AppendXML", "ExecuteXML" and the handlers
  // "OnZVXLSaveHandler", "OnZVXLDoubleClickHandler", "OnZVXLSetSheetActive" and
  // "OnZVXLSetSheetNotActive".
  bool HasMacro(std::string_view name) const override;
  ole::Variant RunMacro(std::string_view name, std::vector<ole::Variant> args) override;

  // The save handler, before the workbook is written: every module file the server wrote is
  // imported in order, marked as the add-in's, and deleted. When files come, the add-in's former
  // modules go; when none come (nothing changed, or the server could not save) they stay. Raises
  // CommandError when a file cannot be imported; the workbook then keeps its former modules.
  void SaveWorkbook(excel::Workbook& book);
  // After the workbook opened: runs its Auto_Open, when it has one.
  MacroOutcome OpenWorkbook(excel::Workbook& book);

private:
  ole::Variant AppendXML(std::vector<ole::Variant>& args);
  ole::Variant ExecuteXML(std::vector<ole::Variant>& args);
  ole::Variant DoubleClick();
  excel::Workbook& OpenWorkbookNamed(const std::string& name);

  AddInSession& session_;
  std::string document_;  // handed to AppendXML since the last ExecuteXML
};

// Has the worksheet's query formulas calculated again, as the modules' RecalcZVQs does: each is
// replaced by itself.
void RecalcQueryFormulas(excel::Worksheet& sheet);

}  // namespace addin
