// Menus: menu bars and popups as records under their own handles, each item with its text,
// command id, grayed and checked states, or a nested popup. A window shows one menu bar; a menu
// that is destroyed takes its popups with it, and a window takes its menu bar.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ui/types.h"

namespace ui {

class CWnd;

using HMENU = std::uint32_t;
inline constexpr HMENU kNoMenu = 0;

// Item flags, as the platform's.
inline constexpr UINT MF_BYCOMMAND = 0x0000;
inline constexpr UINT MF_STRING = 0x0000;
inline constexpr UINT MF_ENABLED = 0x0000;
inline constexpr UINT MF_UNCHECKED = 0x0000;
inline constexpr UINT MF_GRAYED = 0x0001;
inline constexpr UINT MF_DISABLED = 0x0002;
inline constexpr UINT MF_CHECKED = 0x0008;
inline constexpr UINT MF_POPUP = 0x0010;
inline constexpr UINT MF_BYPOSITION = 0x0400;
inline constexpr UINT MF_SEPARATOR = 0x0800;
inline constexpr UINT kNoMenuItem = 0xFFFFFFFF;  // what state and id queries answer for none

HMENU CreateMenu();
HMENU CreatePopupMenu();
// Destroys the menu and the popups it holds; a window showing it shows none then.
bool DestroyMenu(HMENU menu);
bool IsMenu(HMENU menu);
// A fresh menu from the template of that id (see docs/ui-resources.md); kNoMenu for none.
HMENU LoadMenu(int id);

// `item` is the command id, or the popup's handle with MF_POPUP (the menu then owns the popup).
bool AppendMenu(HMENU menu, UINT flags, std::uintptr_t item, std::string_view text = {});
// The item by command id (searched through the popups too) or MF_BYPOSITION; a popup removed by
// DeleteMenu is destroyed.
bool DeleteMenu(HMENU menu, UINT item, UINT flags);
bool ModifyMenu(HMENU menu, UINT item, UINT flags, std::uintptr_t new_item, std::string_view text);
// Answer the previous state (MF_GRAYED | MF_DISABLED, or MF_CHECKED), kNoMenuItem for none.
UINT EnableMenuItem(HMENU menu, UINT item, UINT flags);
UINT CheckMenuItem(HMENU menu, UINT item, UINT flags);
// The item's flags; kNoMenuItem for none.
UINT GetMenuState(HMENU menu, UINT item, UINT flags);
std::string GetMenuString(HMENU menu, UINT item, UINT flags);
int GetMenuItemCount(HMENU menu);  // -1 for no menu
// The command id at a position; kNoMenuItem for a popup or no item, 0 for a separator.
UINT GetMenuItemID(HMENU menu, int position);
HMENU GetSubMenu(HMENU menu, int position);

// Gives the window its menu bar; the one it had is left to the caller.
bool SetMenu(HWND window, HMENU menu);
HMENU GetMenu(HWND window);
bool DrawMenuBar(HWND window);

// A person's choice of a menu bar item by its path of texts without mnemonics and accelerators
// ("Explore/Rank..."): WM_INITMENU goes to the window, WM_INITMENUPOPUP for each popup opened on
// the way, and the chosen item's WM_COMMAND. On a context menu's window (popup_menu.h) the path
// starts inside its popup. Answers empty, or why nothing was chosen.
std::string ChooseMenuItem(HWND window, std::string_view path);

// A person looking into every popup of the window's menu bar: WM_INITMENU, then WM_INITMENUPOPUP
// for each popup, as opening them does, so the states shown are the ones a choice meets. A
// context menu's window is left alone: its popup was opened already.
void OpenMenuBar(HWND window);

// The class library's menu object: a handle with the calls above. A menu attached to it is
// destroyed with it unless detached.
class CMenu {
public:
  CMenu() = default;
  CMenu(const CMenu&) = delete;
  CMenu& operator=(const CMenu&) = delete;
  ~CMenu();

  HMENU m_hMenu = kNoMenu;
  HMENU GetSafeHmenu() const { return m_hMenu; }

  bool CreateMenu();
  bool CreatePopupMenu();
  bool LoadMenu(int id);
  bool Attach(HMENU menu);
  HMENU Detach();
  bool DestroyMenu();

  bool AppendMenu(UINT flags, std::uintptr_t item = 0, std::string_view text = {});
  bool DeleteMenu(UINT item, UINT flags);
  bool ModifyMenu(UINT item, UINT flags, std::uintptr_t new_item, std::string_view text);
  UINT EnableMenuItem(UINT item, UINT flags);
  UINT CheckMenuItem(UINT item, UINT flags);
  UINT GetMenuState(UINT item, UINT flags) const;
  std::string GetMenuString(UINT item, UINT flags) const;
  int GetMenuItemCount() const;
  UINT GetMenuItemID(int position) const;
  HMENU GetSubMenu(int position) const;
  // A context menu for `owner` (popup_menu.h).
  int TrackPopupMenu(UINT flags, std::int32_t x, std::int32_t y, const CWnd* owner) const;
};

}  // namespace ui
