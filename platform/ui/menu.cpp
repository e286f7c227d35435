/*
 * Keeps menus as records in one shared table and reaches them by handle, so a handle to a
 * destroyed menu is found to be dead on the next lookup. The item calls go through FindItem, which
 * picks an item by position in one menu or by command id through the nested popups, and then read
 * or change the record in place. A popup belongs to the item that holds it and is destroyed along
 * with it. ChooseMenuItem and OpenMenuBar play a person's part by sending the messages that
 * opening menus would send. CMenu wraps one handle and passes its calls to the free functions.
 */
#include "ui/menu.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "ui/handle_table.h"
#include "ui/message_queue.h"
#include "ui/messages.h"
#include "ui/popup_menu.h"
#include "ui/resources.h"
#include "ui/script_words.h"
#include "ui/window_api.h"
#include "ui/window_table.h"
#include "ui/wnd.h"

namespace ui {

namespace {

struct MenuItem {
  std::string text;
  UINT id = 0;
  UINT flags = 0;  // MF_GRAYED, MF_DISABLED, MF_CHECKED, MF_POPUP, MF_SEPARATOR
  // Stays kNoMenu unless flags has MF_POPUP, which is why GetSubMenu can answer it without testing
  // the flags.
  HMENU popup = kNoMenu;
};

struct MenuRecord {
  std::vector<MenuItem> items;
};

HandleTable<MenuRecord>& Table() {
  static HandleTable<MenuRecord> table;
  return table;
}

MenuRecord* FindMenu(HMENU menu) { return Table().Find(menu); }

// Where an item lives: its menu (a popup when found by command) and its index there.
struct ItemPlace {
  MenuRecord* menu = nullptr;
  std::size_t index = 0;
  MenuItem* item() const { return &menu->items[index]; }
};

// Depth first through the popups. `open` holds the menus the search is inside of: a popup that
// holds one of them (a cycle that AppendMenu and ModifyMenu let a caller make) is not entered
// again.
std::optional<ItemPlace> FindByCommand(HMENU handle, UINT id, std::vector<HMENU>& open) {
  MenuRecord* menu = FindMenu(handle);
  if (!menu || std::ranges::find(open, handle) != open.end()) return std::nullopt;
  // The list is the path from the top menu down to here, not every menu seen: a handle is taken
  // off again when its search fails. With A holding B and B holding A, the search goes A, B, then
  // finds A on the path and turns back.
  open.push_back(handle);
  for (std::size_t i = 0; i < menu->items.size(); ++i) {
    const MenuItem& item = menu->items[i];
    // A popup item is only a way down and never matches by id, so popups themselves can be reached
    // by position alone.
    if (item.flags & MF_POPUP) {
      if (auto found = FindByCommand(item.popup, id, open)) return found;
    } else if (!(item.flags & MF_SEPARATOR) && item.id == id) {
      return ItemPlace{menu, i};
    }
  }
  open.pop_back();
  return std::nullopt;
}

std::optional<ItemPlace> FindItem(HMENU handle, UINT item, UINT flags) {
  MenuRecord* menu = FindMenu(handle);
  if (!menu) return std::nullopt;
  // MF_BYCOMMAND is 0 and can't be tested for, so a missing MF_BYPOSITION means a search by
  // command. A position counts separators and popups and stays within this one menu.
  if (flags & MF_BYPOSITION)
    return item < menu->items.size() ? std::optional(ItemPlace{menu, item}) : std::nullopt;
  std::vector<HMENU> open;
  return FindByCommand(handle, item, open);
}

// The item that `flags` and `item` describe; a popup handle must name a live menu.
std::optional<MenuItem> MakeItem(UINT flags, std::uintptr_t item, std::string_view text) {
  // The mask drops MF_BYPOSITION, which ModifyMenu passes along in the same flags to say how to
  // find the item. It must not end up in the stored state.
  MenuItem made{std::string(text), 0,
                flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_POPUP | MF_SEPARATOR)};
  if (flags & MF_POPUP) {
    made.popup = static_cast<HMENU>(item);
    if (!IsMenu(made.popup)) return std::nullopt;
  } else if (!(flags & MF_SEPARATOR)) {
    made.id = static_cast<UINT>(item);
  }
  return made;
}

// Fills the menu from the template, depth first: a nested popup is built completely before
// AppendMenu hands it to its parent, which needs a live handle.
HMENU Build(const std::vector<MenuTemplateItem>& items, HMENU menu) {
  for (const MenuTemplateItem& entry : items) {
    // Through UINT first, so that a negative id is not widened into the upper half of a 64-bit
    // value.
    std::uintptr_t item = static_cast<UINT>(entry.id);
    if (entry.flags & MF_POPUP) item = Build(entry.popup, CreatePopupMenu());
    AppendMenu(menu, entry.flags, item, entry.text);
  }
  return menu;
}

// An item's text as a person reads it: without its mnemonic and its accelerator.
std::string ShownText(const MenuItem& item) {
  // For "&Save\tCtrl+S" the cut leaves "&Save" for WithoutMnemonic. Without a tab, find answers
  // npos and substr keeps the whole text.
  return WithoutMnemonic(std::string_view(item.text).substr(0, item.text.find('\t')));
}

}  // namespace

HMENU CreateMenu() { return Table().Add({}); }
HMENU CreatePopupMenu() { return Table().Add({}); }

bool DestroyMenu(HMENU handle) {
  MenuRecord* menu = FindMenu(handle);
  if (!menu) return false;
  // The items are moved out and the record removed before any popup is destroyed. If popups hold
  // each other in a cycle, the inner call then finds no record and stops, and nothing reads the
  // removed record.
  const std::vector<MenuItem> items = std::move(menu->items);
  Table().Remove(handle);
  for (const MenuItem& item : items)
    if (item.flags & MF_POPUP) DestroyMenu(item.popup);
  return true;
}

bool IsMenu(HMENU menu) { return FindMenu(menu) != nullptr; }

HMENU LoadMenu(int id) {
  const MenuTemplate* menu = FindMenuTemplate(id);
  return menu ? Build(menu->items, CreateMenu()) : kNoMenu;
}

bool AppendMenu(HMENU handle, UINT flags, std::uintptr_t item, std::string_view text) {
  MenuRecord* menu = FindMenu(handle);
  auto made = MakeItem(flags, item, text);
  // All checks come before the change, so a refused call leaves the menu as it was. Only a menu
  // put directly into itself is refused here.
  if (!menu || !made || made->popup == handle) return false;
  menu->items.push_back(std::move(*made));
  return true;
}

bool DeleteMenu(HMENU menu, UINT item, UINT flags) {
  const auto place = FindItem(menu, item, flags);
  if (!place) return false;
  // The item leaves its menu before its popup is destroyed, because destroying the popup can reach
  // this same menu through a cycle. The menu in `place` may be a nested popup rather than the one
  // passed in.
  const MenuItem removed = std::move(*place->item());
  place->menu->items.erase(place->menu->items.begin() + static_cast<std::ptrdiff_t>(place->index));
  if (removed.flags & MF_POPUP) DestroyMenu(removed.popup);
  return true;
}

bool ModifyMenu(HMENU menu, UINT item, UINT flags, std::uintptr_t new_item, std::string_view text) {
  const auto place = FindItem(menu, item, flags);
  // The new item is built from scratch, so a check mark or grayed state not named in `flags` is
  // lost.
  auto made = MakeItem(flags, new_item, text);
  if (!place || !made) return false;
  // A popup replaced by another goes with its old place, as the platform destroys it.
  const MenuItem old = std::exchange(*place->item(), std::move(*made));
  // Passing the same popup again keeps it alive, for instance to change only its text. A new item
  // that is no popup holds kNoMenu, which differs from the old handle, so the old popup goes.
  if ((old.flags & MF_POPUP) && old.popup != place->item()->popup) DestroyMenu(old.popup);
  return true;
}

UINT EnableMenuItem(HMENU menu, UINT item, UINT flags) {
  const auto place = FindItem(menu, item, flags);
  if (!place) return kNoMenuItem;
  constexpr UINT kEnabledMask = MF_GRAYED | MF_DISABLED;
  const UINT previous = place->item()->flags & kEnabledMask;
  // Replaces both bits together. An item with MF_CHECKED and MF_GRAYED (0x0009) given MF_ENABLED
  // (0) answers 0x0001 and keeps 0x0008.
  place->item()->flags = (place->item()->flags & ~kEnabledMask) | (flags & kEnabledMask);
  return previous;
}

UINT CheckMenuItem(HMENU menu, UINT item, UINT flags) {
  const auto place = FindItem(menu, item, flags);
  if (!place) return kNoMenuItem;
  const UINT previous = place->item()->flags & MF_CHECKED;
  place->item()->flags = (place->item()->flags & ~MF_CHECKED) | (flags & MF_CHECKED);
  return previous;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
  const auto place = FindItem(menu, item, flags);
  // kNoMenuItem has every bit set, so a caller must compare with it before testing single flags.
  return place ? place->item()->flags : kNoMenuItem;
}

std::string GetMenuString(HMENU menu, UINT item, UINT flags) {
  const auto place = FindItem(menu, item, flags);
  // The raw text, with its mnemonic and accelerator. A missing item and one without text both
  // answer an empty string.
  return place ? place->item()->text : std::string();
}

int GetMenuItemCount(HMENU handle) {
  const MenuRecord* menu = FindMenu(handle);
  return menu ? static_cast<int>(menu->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position) {
  if (position < 0) return kNoMenuItem;
  const auto place = FindItem(menu, static_cast<UINT>(position), MF_BYPOSITION);
  if (!place || (place->item()->flags & MF_POPUP)) return kNoMenuItem;
  return place->item()->id;
}

HMENU GetSubMenu(HMENU menu, int position) {
  if (position < 0) return kNoMenu;
  const auto place = FindItem(menu, static_cast<UINT>(position), MF_BYPOSITION);
  return place ? place->item()->popup : kNoMenu;
}

bool SetMenu(HWND handle, HMENU menu) {
  Window* window = FindWindow(handle);
  // A child window can't have a menu bar. kNoMenu is accepted and takes the bar away, while a
  // handle to a dead menu is refused.
  if (!window || (window->style & WS_CHILD) || (menu != kNoMenu && !IsMenu(menu))) return false;
  window->menu = menu;
  return true;
}

HMENU GetMenu(HWND handle) {
  const Window* window = FindWindow(handle);
  // DestroyMenu does not touch the windows, so the stored handle may be dead and is checked at
  // each read.
  return window && IsMenu(window->menu) ? window->menu : kNoMenu;
}

// Draws nothing; it only tells whether the window has a live menu bar.
bool DrawMenuBar(HWND window) { return GetMenu(window) != kNoMenu; }

std::string ChooseMenuItem(HWND window, std::string_view path) {
  HMENU menu = GetMenu(window);
  if (menu == kNoMenu) return "the window has no menu";
  // A context menu's window shows its popup, opened for its owner already; the chosen command
  // goes to the window, which closes with it.
  const bool context = GetClassName(window) == kMenuClass;
  const HWND owner = context ? GetOwner(window) : window;
  if (!context) SendMessage(window, WM_INITMENU, menu);
  for (std::string_view rest = path;;) {
    const std::size_t slash = rest.find('/');
    const std::string_view name = rest.substr(0, slash);
    // Looked up again on each pass, since the handler of the last message may have changed or
    // destroyed the menu. For "Explore/Rank..." the first pass opens "Explore" and the second
    // chooses "Rank...".
    const MenuRecord* record = FindMenu(menu);
    if (!record) return "the menu went away";
    // Of several items with the same shown text, the first is taken.
    const auto item = std::ranges::find_if(
        record->items, [&](const MenuItem& entry) { return ShownText(entry) == name; });
    if (item == record->items.end()) return "no menu item \"" + std::string(name) + "\"";
    // Tested after the init message for this menu, so a state that its handler has just set
    // counts. A grayed popup blocks the path as well.
    if (item->flags & (MF_GRAYED | MF_DISABLED))
      return "menu item \"" + std::string(name) + "\" is grayed";
    const bool last = slash == std::string_view::npos;
    // The last name must be a command and every earlier one a popup; either mismatch ends the
    // choice.
    if (last != !(item->flags & MF_POPUP))
      return "menu item \"" + std::string(name) + (last ? "\" opens a menu" : "\" has no menu");
    if (last) {
      // The id goes in the low word and 0 in the high word, so only the low 16 bits of an id reach
      // the handler.
      SendMessage(window, WM_COMMAND, MAKEWPARAM(static_cast<std::uint16_t>(item->id), 0));
      return "";
    }
    menu = item->popup;
    // The popup and the position are taken before the message is sent, as its handler may change
    // the items and leave `item` and `record` pointing at nothing.
    const auto position = static_cast<std::uint32_t>(item - record->items.begin());
    SendMessage(owner, WM_INITMENUPOPUP, menu, MAKELPARAM(static_cast<std::int32_t>(position), 0));
    rest = rest.substr(slash + 1);
  }
}

namespace {

void InitPopups(HWND owner, HMENU menu) {
  // The count is read on every pass because a handler may add or remove items. For a menu that is
  // gone it is -1, which ends the loop.
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    const HMENU popup = GetSubMenu(menu, i);
    if (popup == kNoMenu) continue;
    // Sent before going down, so that popups the handler adds are visited too.
    SendMessage(owner, WM_INITMENUPOPUP, popup, MAKELPARAM(i, 0));
    InitPopups(owner, popup);
  }
}

}  // namespace

void OpenMenuBar(HWND window) {
  const HMENU menu = GetMenu(window);
  if (menu == kNoMenu || GetClassName(window) == kMenuClass) return;
  SendMessage(window, WM_INITMENU, menu);
  InitPopups(window, menu);
}

CMenu::~CMenu() { DestroyMenu(); }

// The ui:: is needed in these members: the plain name would find the member itself.
bool CMenu::CreateMenu() { return Attach(ui::CreateMenu()); }
bool CMenu::CreatePopupMenu() { return Attach(ui::CreatePopupMenu()); }
bool CMenu::LoadMenu(int id) { return Attach(ui::LoadMenu(id)); }

bool CMenu::Attach(HMENU menu) {
  // Refuses to replace a menu already held, which would otherwise be left without an owner.
  if (m_hMenu != kNoMenu || !IsMenu(menu)) return false;
  m_hMenu = menu;
  return true;
}

HMENU CMenu::Detach() { return std::exchange(m_hMenu, kNoMenu); }

// Detaching first leaves the object empty whatever the outcome, so the destructor can't destroy
// the same handle twice.
bool CMenu::DestroyMenu() { return ui::DestroyMenu(Detach()); }

bool CMenu::AppendMenu(UINT flags, std::uintptr_t item, std::string_view text) {
  return ui::AppendMenu(m_hMenu, flags, item, text);
}
bool CMenu::DeleteMenu(UINT item, UINT flags) { return ui::DeleteMenu(m_hMenu, item, flags); }
bool CMenu::ModifyMenu(UINT item, UINT flags, std::uintptr_t new_item, std::string_view text) {
  return ui::ModifyMenu(m_hMenu, item, flags, new_item, text);
}
UINT CMenu::EnableMenuItem(UINT item, UINT flags) {
  return ui::EnableMenuItem(m_hMenu, item, flags);
}
UINT CMenu::CheckMenuItem(UINT item, UINT flags) { return ui::CheckMenuItem(m_hMenu, item, flags); }
UINT CMenu::GetMenuState(UINT item, UINT flags) const {
  return ui::GetMenuState(m_hMenu, item, flags);
}
std::string CMenu::GetMenuString(UINT item, UINT flags) const {
  return ui::GetMenuString(m_hMenu, item, flags);
}
int CMenu::GetMenuItemCount() const { return ui::GetMenuItemCount(m_hMenu); }
UINT CMenu::GetMenuItemID(int position) const { return ui::GetMenuItemID(m_hMenu, position); }
HMENU CMenu::GetSubMenu(int position) const { return ui::GetSubMenu(m_hMenu, position); }
int CMenu::TrackPopupMenu(UINT flags, std::int32_t x, std::int32_t y, const CWnd* owner) const {
  return ui::TrackPopupMenu(m_hMenu, flags, x, y, owner ? owner->m_hWnd : kNoWindow);
}

}  // namespace ui
