// The add-in's part in saving and opening workbooks with reports. On save the server writes the
// workbook's cubes and reports as macro-module files (XLServer.Save), which the add-in imports
// into the workbook in place of the ones it imported before. On open the workbook's Auto_Open runs
// through the macro runner and calls the add-in's macros below, which hand the documents back to
// the server (XLServer.AppendXML and ExecuteXML). A workbook's modules act on that workbook only.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "addin/addin_session.h"
#include "addin/macro_runner.h"
#include "ole/ref.h"

namespace excel {
class Workbook;
class Worksheet;
}  // namespace excel

namespace addin {

class AddInMacros : public MacroHost {
public:
  explicit AddInMacros(AddInSession& session) : session_(session) {}

  // "IsInstalled", "Purge", "UpdateLinksToZVQ", "AppendXML" and "ExecuteXML": what the server's
  // modules call. The handlers whose names the modules give the workbook and its worksheets are
  // the spreadsheet's to run on its events; the shell's commands stand for those events.
  bool HasMacro(std::string_view name) const override;
  ole::Variant RunMacro(std::string_view name, std::vector<ole::Variant> args,
                        std::size_t& work) override;

  // The save handler, before the workbook is written: every module file the server wrote is
  // imported in order, marked as the add-in's, and deleted. When files come, the add-in's former
  // modules go; when none come because nothing changed they stay. Raises CommandError when the
  // server could not write the files or a file cannot be imported; the workbook then keeps its
  // former modules, and must not be written.
  void SaveWorkbook(excel::Workbook& book);
  // After the workbook opened: runs its Auto_Open, when it has one.
  MacroOutcome OpenWorkbook(excel::Workbook& book);
  // The steps the workbook's Auto_Open would take as it opens, as far as its modules, its cells and
  // the last updates of its reports tell, and the work bound of its load, when the first passes
  // the second: a save tells that the file may not open again.
  struct LoadWork {
    std::size_t replay = 0;
    std::size_t bound = 0;
  };
  std::optional<LoadWork> LoadWorkPastBound(const excel::Workbook& book);

private:
  void AppendXML(std::vector<ole::Variant>& args);
  void ExecuteXML(std::vector<ole::Variant>& args, std::size_t& work);
  ole::Ref<excel::Worksheet> SheetOfOwnWorkbook(const std::vector<ole::Variant>& args);
  void CheckDocument(const AddInSession::DocumentCubeName& named, bool to_sheet);

  AddInSession& session_;
  excel::Workbook* running_ = nullptr;  // the workbook whose modules run
  std::set<std::string> own_cubes_;     // the cubes its cube modules named so far
  // The arrays handed to AppendXML since the last ExecuteXML, and the bytes they take: they reach
  // the server only with a document ExecuteXML accepts, so a refused one leaves nothing there.
  std::vector<ole::Variant> pieces_;
  std::size_t pieces_bytes_ = 0;
};

// Has the worksheet's query formulas calculated again, as the modules' RecalcZVQs does: each is
// replaced by itself.
void RecalcQueryFormulas(excel::Worksheet& sheet);
// Whether a formula of the worksheet holds what that replacement looks for; a worksheet without
// one is left alone, protected or not.
bool HoldsQueryFormula(const excel::Worksheet& sheet);

}  // namespace addin
