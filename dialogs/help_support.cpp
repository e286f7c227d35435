/*
 * Serves both the dialog and the property sheet and page bases, which pass in their own settings,
 * window and button test; no state is kept between calls.
 */
#include "dialogs/help_support.h"

#include <cstdint>

#include "dialogs/settings.h"
#include "ui/paint_record.h"
#include "ui/window_table.h"
#include "win/launcher.h"

namespace dialogs {

ui::BOOL ShowContextHelp(CSettings& settings, const ui::HELPINFO* info,
                         StandardButtons is_standard) {
  if (!info || info->hItemHandle == ui::kNoWindow) return ui::FALSE;
  if (info->iContextType == ui::HELPINFO_WINDOW && info->dwContextId != 0) {
    win::WinHelp(info->hItemHandle, settings.GetHelpFilePath(), win::HELP_CONTEXTPOPUP,
                 info->dwContextId);
  } else if (info->iContextType == ui::HELPINFO_WINDOW && is_standard(info->iCtrlId)) {
    // An empty list of control and help id pairs: just the zero that ends it.
    static const std::uint32_t kNoIds[] = {0};
    win::WinHelp(info->hItemHandle, settings.GetHelpFilePath(), win::HELP_WM_HELP,
                 reinterpret_cast<std::uintptr_t>(kNoIds));
  }
  // Also reached when neither branch ran, so an item without help still counts as handled.
  return ui::TRUE;
}

void RepaintBeneathMove(ui::CWnd& window, ui::HWND beneath) {
  const ui::RECT before = window.GetWindowRect();
  window.Default();
  // Tested after Default, so the move is handled even when there is no window beneath.
  if (!ui::IsWindow(beneath)) return;
  const ui::RECT overlap = ui::IntersectRect(ui::GetWindowRect(beneath), before);
  // The redraw takes the window's client coordinates.
  const ui::RECT area = ui::ScreenToClient(beneath, overlap);
  ui::RedrawWindow(beneath, &area, ui::RDW_INVALIDATE | ui::RDW_ERASE | ui::RDW_UPDATENOW);
}

}  // namespace dialogs
