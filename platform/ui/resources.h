// Dialog templates as data: a dialog's caption, styles and size, and its controls with class, id,
// text, styles and rectangle, all in dialog units. A library enters its templates when it loads;
// a dialog finds its own by id or by name.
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

// A template whose id or name is already entered keeps its first entry; answers whether it was
// entered.
bool AddDialogTemplate(DialogTemplate dialog);
const DialogTemplate* FindDialogTemplate(int id);
const DialogTemplate* FindDialogTemplate(std::string_view name);

}  // namespace ui
