// What each kind of control holds, kept with its window so that every wrapper of the window (a
// dialog's member, a temporary from GetDlgItem) reads and changes the same state.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "ui/types.h"

namespace ui {

struct ButtonState {
  int check = 0;  // BST_*
};

struct EditState {
  std::int32_t selection_start = 0;
  std::int32_t selection_end = 0;
};

struct ListItem {
  std::string text;
  std::uintptr_t data = 0;
  int check = 0;  // check lists only
  bool selected = false;  // lists of multiple selection only
};

// List boxes, combo boxes and check lists.
struct ListState {
  std::vector<ListItem> items;
  int selection = -1;
  std::uint32_t check_style = 0;  // a check list's BS_CHECKBOX or BS_AUTOCHECKBOX
};

struct SpinState {
  std::int32_t lower = 0;
  std::int32_t upper = 100;
  std::int32_t position = 0;
  HWND buddy = kNoWindow;
};

using HTREEITEM = std::uint32_t;
inline constexpr HTREEITEM kNoTreeItem = 0;

struct TreeItem {
  HTREEITEM handle = kNoTreeItem;
  HTREEITEM parent = kNoTreeItem;
  std::string text;
  int image = 0;
  int selected_image = 0;
  std::uintptr_t data = 0;
  int children = 0;  // the count given through TVIF_CHILDREN: a button before its items exist
  bool expanded = false;
  bool expanded_once = false;
};

struct TreeState {
  std::vector<TreeItem> items;  // in display order of a full walk: parents before children
  HTREEITEM selection = kNoTreeItem;
  HTREEITEM next_handle = 1;
  std::uint32_t images = 0;  // the image list's handle
};

struct TabState {
  std::vector<std::string> items;
  int selection = -1;
};

struct ListViewColumn {
  std::string heading;
  int format = 0;
  std::int32_t width = 0;
};

struct ListViewItem {
  std::vector<std::string> texts;  // the item's own text, then its subitems' by column
  int image = -1;
  UINT state = 0;  // LVIS_SELECTED, LVIS_FOCUSED
  std::uintptr_t data = 0;
};

struct ListViewState {
  std::vector<ListViewColumn> columns;
  std::vector<ListViewItem> items;
  std::uint32_t normal_images = 0;  // image lists' handles
  std::uint32_t small_images = 0;
};

// A scroll bar control's range, page and position, kept as the platform clamps them.
struct ScrollState {
  std::int32_t min = 0;
  std::int32_t max = 100;
  std::uint32_t page = 0;
  std::int32_t position = 0;
};

struct StatusPane {
  UINT id = 0;
  UINT style = 0;
  std::int32_t width = 0;
  std::string text;
};

struct StatusBarState {
  std::vector<StatusPane> panes;
};

struct ToolButton {
  UINT id = 0;  // 0 for a separator
  bool enabled = true;
  bool checked = false;
  bool hidden = false;
};

struct ToolBarState {
  std::vector<ToolButton> buttons;
};

// A grid's table: the texts row by row, widths and heights in twips (-1: the grid's default, which
// setting every column or row at once changes), the current cell and the selection's other
// corner, and its display properties.
struct GridState {
  std::int32_t rows = 2;
  std::int32_t cols = 2;
  std::int32_t fixed_rows = 1;
  std::int32_t fixed_cols = 1;
  std::int32_t row = 1;
  std::int32_t col = 1;
  std::int32_t row_sel = 1;
  std::int32_t col_sel = 1;
  std::vector<std::string> texts = std::vector<std::string>(4);  // rows x cols
  std::vector<std::int32_t> col_widths = {-1, -1};
  std::vector<std::int32_t> row_heights = {-1, -1};
  std::int32_t default_col_width = 960;
  std::int32_t default_row_height = 240;
  std::int32_t focus_rect = 1;
  std::int32_t high_light = 1;
  std::int32_t scroll_bars = 3;
  std::int32_t fill_style = 0;
  std::int32_t mouse_pointer = 0;
  std::int32_t mouse_icon = 0;
  std::int32_t ole_drop_mode = 0;
  std::int16_t keys_held = 0;  // the shift state of the keys down now
  HWND container = kNoWindow;  // the window the grid was made under: its events go there
};

using ControlState =
    std::variant<std::monostate, ButtonState, EditState, ListState, SpinState, TreeState, TabState,
                 ListViewState, ScrollState, StatusBarState, ToolBarState, GridState>;

// The state a freshly made window of that class starts with.
ControlState StateForClass(std::string_view class_name);

}  // namespace ui
