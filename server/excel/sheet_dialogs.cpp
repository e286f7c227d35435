/*
 * Runs a sheet's subset and rank dialogs modally and turns each outcome into a plain return value.
 * Every function builds its dialog on the stack from the caller's objects, wraps the parent handle
 * as a window, blocks in DoModal and reads any result from the dialog before it goes out of scope.
 * The pointers are passed on as given, so what they point to must outlive the call.
 */
#include "server/excel/sheet_dialogs.h"

#include "dialogs/advanced_dialog.h"
#include "dialogs/break_subset_dialog.h"
#include "dialogs/delete_subset_dialog.h"
#include "dialogs/find_subset.h"
#include "dialogs/parentage.h"
#include "dialogs/rank_options.h"
#include "dialogs/settings.h"
#include "ui/wnd.h"
#include "win/modal.h"

using win::AskDialog;

// Without a window of its own the dialog belongs to the application's main window.
std::int32_t RunBreakSubsetDialog(CSettings* settings, win::HWND parent) {
  DBreakSubset dialog(settings, ui::CWnd::FromHandle(parent));
  return dialog.DoModal();
}

// Folds two questions into one answer: any close other than IDOK gives ABORT_EDIT, and only after
// IDOK does the dialog's Delete() choose between deleting the subsets and breaking them.
OPTIONS RunDeleteSubsetDialog(CSettings* settings, win::HWND parent) {
  DDeleteSubset dialog(settings, ui::CWnd::FromHandle(parent));
  if (dialog.DoModal() != win::IDOK) return ABORT_EDIT;
  return dialog.Delete() ? DELETE_SUBSETS : BREAK_SUBSETS;
}

std::int32_t RunRankOptionsDialog(CSettings* settings, CRankDefinition* definition,
                                  std::int32_t column_label, std::int32_t row_label,
                                  std::int16_t axis, bool column_suppression, bool row_suppression,
                                  bool column_subsets, bool row_subsets, win::HWND parent,
                                  std::int32_t& rank_by) {
  DRankOptions dialog(settings, definition, column_label, row_label, axis, column_suppression,
                      row_suppression, column_subsets, row_subsets, ui::CWnd::FromHandle(parent));
  const std::int32_t answer = dialog.DoModal();
  // On any other answer `rank_by` keeps the value the caller passed in.
  if (answer == win::IDOK) rank_by = dialog.GetRankByCategoryPtr();
  return answer;
}

std::int32_t RunAdvancedSubsetDialog(CSettings* settings, CSheetManager* sheet, ZVDSCube* cube,
                                     CAdvSetDefinition* definition, win::HWND parent) {
  DAdvanced dialog(settings, sheet, cube, definition, ui::CWnd::FromHandle(parent));
  return dialog.DoModal();
}

std::int32_t RunFindSubsetDialog(CSettings* settings, CSheetManager* sheet, ZVDSCube* cube,
                                 CFindSetDefinition* definition,
                                 const std::vector<CFindSetDefinition*>& finds, win::HWND parent,
                                 bool& options_state) {
  DFindSubset dialog(settings, sheet, cube, definition, finds, ui::CWnd::FromHandle(parent),
                     options_state);
  const std::int32_t answer = dialog.DoModal();
  // Taken back whatever the answer, so the state the user last left survives a cancel too.
  options_state = dialog.GetLastOptionsState();
  return answer;
}

std::int32_t RunParentageDialog(CSettings* settings, CSheetManager* sheet,
                                CSetDefinition* definition, win::HWND parent) {
  DParentage dialog(settings, sheet, definition, ui::CWnd::FromHandle(parent));
  return dialog.DoModal();
}
