#include "ui/popup_menu.h"

#include <algorithm>

#include "ui/message_queue.h"
#include "ui/metrics.h"
#include "ui/modal_loop.h"
#include "ui/script_words.h"
#include "ui/window_api.h"
#include "ui/window_table.h"
#include "ui/wnd.h"

namespace ui {

namespace {

std::uint64_t g_menus_opened = 0;

bool IsChoosable(HMENU menu, UINT id) {
  const UINT state = GetMenuState(menu, id, MF_BYCOMMAND);
  return id != 0 && state != kNoMenuItem && !(state & (MF_GRAYED | MF_DISABLED | MF_POPUP));
}

// The menu's window: a command that names an item of the popup chooses it; any other (Escape's
// IDCANCEL) dismisses the menu. However the window goes, the popup stays the caller's.
class PopupMenuWindow : public CWnd {
public:
  LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override {
    if (message == WM_DESTROY) SetMenu(kNoMenu);
    if (message != WM_COMMAND) return CWnd::WindowProc(message, wparam, lparam);
    const UINT id = LOWORD(wparam);
    ui::EndDialog(m_hWnd, IsChoosable(GetMenu(), id) ? static_cast<int>(id) : 0);
    return 0;
  }
};

// A row per item, as wide as the longest text and its accelerator.
RECT MenuRect(HMENU menu, std::int32_t x, std::int32_t y) {
  const int count = std::max(GetMenuItemCount(menu), 0);
  std::int32_t width = 0;
  for (int i = 0; i < count; ++i)
    width = std::max(
        width,
        GetTextExtent(WithoutMnemonic(GetMenuString(menu, static_cast<UINT>(i), MF_BYPOSITION)))
            .cx);
  return {x, y, x + width + 4 * kCharWidth, y + count * kItemHeight + 2};
}

}  // namespace

int TrackPopupMenu(HMENU menu, UINT flags, std::int32_t x, std::int32_t y, HWND owner) {
  if (!IsMenu(menu) || !IsWindow(owner)) return 0;
  SendMessage(owner, WM_INITMENU, menu);
  SendMessage(owner, WM_INITMENUPOPUP, menu, 0);
  PopupMenuWindow window;
  if (!window.CreateEx({0, kMenuClass, kContextMenuName, WS_POPUP | WS_VISIBLE | WS_BORDER,
                        MenuRect(menu, x, y), owner, 0}))
    return 0;
  window.SetMenu(menu);
  ++g_menus_opened;
  const HWND handle = window.m_hWnd;
  const ModalRun run{handle,
                     {win::ModalKind::Dialog, owner, kContextMenuName, kContextMenuName, 0},
                     [handle] { ui::EndDialog(handle, 0); }};
  int chosen = RunModalLoop(run);
  // A menu window destroyed under the loop chose nothing.
  if (chosen < 0 || !IsChoosable(menu, static_cast<UINT>(chosen))) chosen = 0;
  window.DestroyWindow();
  if (flags & TPM_RETURNCMD) return chosen;
  if (chosen != 0)
    SendMessage(owner, WM_COMMAND, MAKEWPARAM(static_cast<std::uint16_t>(chosen), 0));
  return 1;
}

std::uint64_t ContextMenusOpened() { return g_menus_opened; }

}  // namespace ui
