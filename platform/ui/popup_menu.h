// Context menus: a popup menu opened at a point of the screen as a window of its own (the
// platform's menu class), run modally for its owner until a person chooses an item or dismisses
// it. The window shows the popup as its menu, so the driver's `menu` step names the item by its
// path inside the popup.
#pragma once

#include <cstdint>

#include "ui/menu.h"

namespace ui {

inline constexpr const char* kMenuClass = "#32768";
// What the modal service calls the window of a context menu.
inline constexpr const char* kContextMenuName = "Context menu";

inline constexpr UINT TPM_LEFTALIGN = 0x0000;
inline constexpr UINT TPM_RIGHTBUTTON = 0x0002;
inline constexpr UINT TPM_RETURNCMD = 0x0100;

// Opens the popup with its top left corner at the screen point. WM_INITMENU and WM_INITMENUPOPUP
// go to the owner as it opens (and WM_INITMENUPOPUP for each popup opened inside it); once it is
// closed, the chosen item's WM_COMMAND (code 0) is sent to the owner. With TPM_RETURNCMD no
// command is sent and the chosen id is answered, 0 when the menu was dismissed; otherwise the
// answer is nonzero. 0 for no menu or no owner. Unattended, the menu is dismissed.
int TrackPopupMenu(HMENU menu, UINT flags, std::int32_t x, std::int32_t y, HWND owner);

// How many context menus have opened so far: a right click's step compares it before and after
// to tell whether the click opened one.
std::uint64_t ContextMenusOpened();

}  // namespace ui
