#include "server/excel/sheet_dialogs.h"

#include "dialogs/advanced_dialog.h"
#include "dialogs/settings.h"
#include "ui/wnd.h"
#include "win/modal.h"

using win::AskDialog;

std::int32_t RunBreakSubsetDialog(CSettings* settings, win::HWND parent) {
  if (settings && !settings->GetWarnBeforeBreakingSubsets()) return win::IDOK;
  return AskDialog("DBreakSubset", parent);
}

std::int32_t RunRankOptionsDialog(CSettings*, CRankDefinition*, std::int32_t column_label,
                                  std::int32_t row_label, std::int16_t axis, win::HWND parent,
                                  std::int32_t& rank_by) {
  const std::int32_t answer = AskDialog("DRankOptions", parent);
  if (answer == win::IDOK) rank_by = axis == 0 ? column_label : row_label;
  return answer;
}

std::int32_t RunAdvancedSubsetDialog(CSettings* settings, CSheetManager* sheet, ZVDSCube* cube,
                                     CAdvSetDefinition* definition, win::HWND parent) {
  DAdvanced dialog(settings, sheet, cube, definition, ui::CWnd::FromHandle(parent));
  return dialog.DoModal();
}

std::int32_t RunFindSubsetDialog(CSettings*, CSheetManager*, ZVDSCube*, CFindSetDefinition*,
                                 const std::vector<CFindSetDefinition*>&, win::HWND parent, bool&) {
  return AskDialog("DFindSubset", parent);
}

std::int32_t RunParentageDialog(CSettings*, CSheetManager*, CSetDefinition*, win::HWND parent) {
  return AskDialog("DParentage", parent);
}
