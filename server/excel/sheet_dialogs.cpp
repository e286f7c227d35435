#include "server/excel/sheet_dialogs.h"

#include "dialogs/advanced_dialog.h"
#include "dialogs/find_subset.h"
#include "dialogs/parentage.h"
#include "dialogs/rank_options.h"
#include "dialogs/settings.h"
#include "ui/wnd.h"
#include "win/modal.h"

using win::AskDialog;

std::int32_t RunBreakSubsetDialog(CSettings* settings, win::HWND parent) {
  if (settings && !settings->GetWarnBeforeBreakingSubsets()) return win::IDOK;
  return AskDialog("DBreakSubset", parent);
}

std::int32_t RunRankOptionsDialog(CSettings* settings, CRankDefinition* definition,
                                  std::int32_t column_label, std::int32_t row_label,
                                  std::int16_t axis, bool column_suppression, bool row_suppression,
                                  bool column_subsets, bool row_subsets, win::HWND parent,
                                  std::int32_t& rank_by) {
  DRankOptions dialog(settings, definition, column_label, row_label, axis, column_suppression,
                      row_suppression, column_subsets, row_subsets, ui::CWnd::FromHandle(parent));
  const std::int32_t answer = dialog.DoModal();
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
  options_state = dialog.GetLastOptionsState();
  return answer;
}

std::int32_t RunParentageDialog(CSettings* settings, CSheetManager* sheet,
                                CSetDefinition* definition, win::HWND parent) {
  DParentage dialog(settings, sheet, definition, ui::CWnd::FromHandle(parent));
  return dialog.DoModal();
}
