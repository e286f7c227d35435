// The Help menu's two submenus that the host renames and trims to what it offers: the web
// submenu (position 5) and the books submenu (position 3) of the navigator's menu bar.
#pragma once

#include <string>

#include "ole/variant.h"
#include "ui/menu.h"

// Each answers false, changing nothing, when the Help menu does not hold its submenu where the
// menu bar's template puts it. A `texts` argument that holds no array raises E_INVALIDARG.
bool TrimWebMenu(ui::HMENU menu_bar, const std::string& title, const ole::Variant& texts);
bool TrimBooksMenu(ui::HMENU menu_bar, const std::string& title, const ole::Variant& texts);
