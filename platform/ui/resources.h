// Dialog templates as data: a dialog's caption, styles and size, and its controls with class, id,
// text, styles and rectangle, all in dialog units; and menus, toolbars and bitmap sizes. A library
// enters its templates when it loads; a dialog finds its own by id or by name, a menu or toolbar by
// id.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ui/types.h"

namespace ui {

struct ControlTemplate {
  std::string class_name;
  int id = 0;
  std::string text;
  std::uint32_t style = 0;  // WS_CHILD is implied, WS_VISIBLE is not
  RECT rect;
};

struct DialogTemplate {
  int id = 0;
  std::string name;
  std::string caption;
  std::uint32_t style = 0;
  std::uint32_t ex_style = 0;
  RECT rect;
  std::vector<ControlTemplate> controls;
};

// A menu's items: a command (its id and text), a separator, or a popup with items of its own.
struct MenuTemplateItem {
  std::string text;
  int id = 0;
  std::uint32_t flags = 0;  // MF_GRAYED, MF_CHECKED, MF_POPUP, MF_SEPARATOR
  std::vector<MenuTemplateItem> popup;
};

struct MenuTemplate {
  int id = 0;
  std::vector<MenuTemplateItem> items;
};

// A toolbar's buttons in order, 0 for a separator.
struct ToolBarTemplate {
  int id = 0;
  std::vector<std::uint32_t> buttons;
};

// A bitmap's size in pixels; the window model draws nothing, so image lists need no more of it.
struct BitmapTemplate {
  int id = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
};

// Enters the template among the library's (none: a template of its own). A template whose id or
// name its library has already entered keeps its first entry; answers whether it was entered.
// Libraries number their templates each on its own, so two may share an id.
bool AddDialogTemplate(DialogTemplate dialog, std::string_view library = {});
// The first template entered with the id or name, of whichever library.
const DialogTemplate* FindDialogTemplate(int id);
const DialogTemplate* FindDialogTemplate(std::string_view name);
// The library's own template first, as the platform looks in a module's resources before the
// chain; else the first entered of any library.
const DialogTemplate* FindDialogTemplate(int id, std::string_view library);
const DialogTemplate* FindDialogTemplate(std::string_view name, std::string_view library);
// A menu, toolbar or bitmap whose id is already entered keeps its first entry.
bool AddMenuTemplate(MenuTemplate menu);
const MenuTemplate* FindMenuTemplate(int id);
bool AddToolBarTemplate(ToolBarTemplate toolbar);
const ToolBarTemplate* FindToolBarTemplate(int id);
bool AddBitmapTemplate(BitmapTemplate bitmap);
const BitmapTemplate* FindBitmapTemplate(int id);

}  // namespace ui
