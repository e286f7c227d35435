/*
 * Picks the starting state of a window from its class name, which fixes the kind of state the
 * control's wrappers can find.
 */
#include "ui/control_state.h"

#include "win/ascii_case.h"

namespace ui {

ControlState StateForClass(std::string_view class_name) {
  if (win::SameName(class_name, "Button")) return ButtonState{};
  if (win::SameName(class_name, "Edit")) return EditState{};
  // Both classes share one state type, so code for list items serves either; selection starts at
  // -1, none.
  if (win::SameName(class_name, "ListBox") || win::SameName(class_name, "ComboBox"))
    return ListState{};
  if (win::SameName(class_name, "msctls_updown32")) return SpinState{};
  if (win::SameName(class_name, "SysTreeView32")) return TreeState{};
  if (win::SameName(class_name, "SysTabControl32")) return TabState{};
  if (win::SameName(class_name, "SysListView32")) return ListViewState{};
  if (win::SameName(class_name, "ScrollBar")) return ScrollState{};
  if (win::SameName(class_name, "msctls_statusbar32")) return StatusBarState{};
  if (win::SameName(class_name, "ToolbarWindow32")) return ToolBarState{};
  if (win::SameName(class_name, "GridControl")) return GridState{};
  // Other classes get the empty alternative, which holds no control data.
  return std::monostate{};
}

}  // namespace ui
