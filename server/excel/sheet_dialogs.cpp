#include "server/excel/sheet_dialogs.h"

#include "dialogs/break_subset_dialog.h"
#include "dialogs/delete_subset_dialog.h"
#include "dialogs/settings.h"
#include "ui/wnd.h"
#include "win/modal.h"

using win::AskDialog;

// Without a window of its own the dialog belongs to the application's main window.
std::int32_t RunBreakSubsetDialog(CSettings* settings, win::HWND parent) {
  DBreakSubset dialog(settings, ui::CWnd::FromHandle(parent));
  return dialog.DoModal();
}

OPTIONS RunDeleteSubsetDialog(CSettings* settings, win::HWND parent) {
  DDeleteSubset dialog(settings, ui::CWnd::FromHandle(parent));
  if (dialog.DoModal() != win::IDOK) return ABORT_EDIT;
  return dialog.Delete() ? DELETE_SUBSETS : BREAK_SUBSETS;
}

std::int32_t RunRankOptionsDialog(CSettings*, CRankDefinition*, std::int32_t column_label,
                                  std::int32_t row_label, std::int16_t axis, win::HWND parent,
                                  std::int32_t& rank_by) {
  const std::int32_t answer = AskDialog("DRankOptions", parent);
  if (answer == win::IDOK) rank_by = axis == 0 ? column_label : row_label;
  return answer;
}

std::int32_t RunAdvancedSubsetDialog(CSettings*, CSheetManager*, ZVDSCube*, CAdvSetDefinition*,
                                     win::HWND parent) {
  return AskDialog("DAdvanced", parent);
}

std::int32_t RunFindSubsetDialog(CSettings*, CSheetManager*, ZVDSCube*, CFindSetDefinition*,
                                 const std::vector<CFindSetDefinition*>&, win::HWND parent, bool&) {
  return AskDialog("DFindSubset", parent);
}

std::int32_t RunParentageDialog(CSettings*, CSheetManager*, CSetDefinition*, win::HWND parent) {
  return AskDialog("DParentage", parent);
}
