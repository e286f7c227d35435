#include "ui/resources.h"

#include <deque>

#include "win/ascii_case.h"

namespace ui {

namespace {

// A deque, so a template found stays where it is while others are entered.
std::deque<DialogTemplate>& Templates() {
  static std::deque<DialogTemplate> templates;
  return templates;
}

std::deque<MenuTemplate>& Menus() {
  static std::deque<MenuTemplate> menus;
  return menus;
}

std::deque<ToolBarTemplate>& ToolBars() {
  static std::deque<ToolBarTemplate> toolbars;
  return toolbars;
}

}  // namespace

bool AddDialogTemplate(DialogTemplate dialog) {
  if ((dialog.id != 0 && FindDialogTemplate(dialog.id)) ||
      (!dialog.name.empty() && FindDialogTemplate(dialog.name)))
    return false;
  Templates().push_back(std::move(dialog));
  return true;
}

const DialogTemplate* FindDialogTemplate(int id) {
  for (const DialogTemplate& dialog : Templates())
    if (id != 0 && dialog.id == id) return &dialog;
  return nullptr;
}

const DialogTemplate* FindDialogTemplate(std::string_view name) {
  for (const DialogTemplate& dialog : Templates())
    if (!name.empty() && win::SameName(dialog.name, name)) return &dialog;
  return nullptr;
}

bool AddMenuTemplate(MenuTemplate menu) {
  if (FindMenuTemplate(menu.id)) return false;
  Menus().push_back(std::move(menu));
  return true;
}

const MenuTemplate* FindMenuTemplate(int id) {
  for (const MenuTemplate& menu : Menus())
    if (menu.id == id) return &menu;
  return nullptr;
}

bool AddToolBarTemplate(ToolBarTemplate toolbar) {
  if (FindToolBarTemplate(toolbar.id)) return false;
  ToolBars().push_back(std::move(toolbar));
  return true;
}

const ToolBarTemplate* FindToolBarTemplate(int id) {
  for (const ToolBarTemplate& toolbar : ToolBars())
    if (toolbar.id == id) return &toolbar;
  return nullptr;
}

}  // namespace ui
