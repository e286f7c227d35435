#include "navigator/help_menus.h"

#include <array>

#include "common/control_arrays.h"
#include "ole/ole_exception.h"

namespace {

constexpr int kBooksPosition = 3;
constexpr int kWebPosition = 5;
constexpr std::uint32_t kBookItem = 32870;
// The web submenu's items in the order the host names them: FAQ, online support, what's new,
// services and training, news, home page. Separators follow FAQ and precede the home page.
constexpr std::array<std::uint32_t, 6> kWebItems = {32862, 32863, 32864, 32865, 32866, 32867};
constexpr int kFirstSeparator = 1;
constexpr int kSecondSeparator = 6;

const ole::SafeArray& RequireArray(const ole::Variant& texts) {
  const ole::SafeArray* array = ArrayOf(texts);
  if (!array) throw ole::OleException(ole::E_INVALIDARG);
  return *array;
}

// The Help popup (the last of the bar) when it holds a popup at the position.
ui::HMENU HelpWithSubMenuAt(ui::HMENU menu_bar, int position) {
  const int count = ui::GetMenuItemCount(menu_bar);
  if (count <= 0) return ui::kNoMenu;
  const ui::HMENU help = ui::GetSubMenu(menu_bar, count - 1);
  if (ui::GetMenuItemCount(help) <= position || ui::GetSubMenu(help, position) == ui::kNoMenu)
    return ui::kNoMenu;
  return help;
}

void Rename(ui::HMENU help, int position, const std::string& title) {
  const ui::HMENU sub_menu = ui::GetSubMenu(help, position);
  ui::ModifyMenu(help, static_cast<ui::UINT>(position), ui::MF_BYPOSITION | ui::MF_POPUP, sub_menu,
                 title);
}

void SetOrDelete(ui::HMENU menu, std::uint32_t item, const std::string& text) {
  if (text.empty())
    ui::DeleteMenu(menu, item, ui::MF_BYCOMMAND);
  else
    ui::ModifyMenu(menu, item, ui::MF_BYCOMMAND | ui::MF_STRING, item, text);
}

// Which separators go: the first sits after FAQ, the second before the home page.
std::pair<bool, bool> SeparatorsToDelete(const std::array<std::string, 6>& texts) {
  const bool faq = !texts[0].empty();
  const bool home = !texts[5].empty();
  const bool middle =
      !texts[1].empty() || !texts[2].empty() || !texts[3].empty() || !texts[4].empty();
  if (middle) return {!faq, !home};
  if (faq && home) return {true, false};
  return {true, true};
}

}  // namespace

bool TrimWebMenu(ui::HMENU menu_bar, const std::string& title, const ole::Variant& texts) {
  const ole::SafeArray& array = RequireArray(texts);
  const ui::HMENU help = HelpWithSubMenuAt(menu_bar, kWebPosition);
  if (help == ui::kNoMenu) return false;
  const ui::HMENU web = ui::GetSubMenu(help, kWebPosition);
  if (title.empty() || ArrayCount(&array) != kWebItems.size()) {
    ui::DeleteMenu(help, kWebPosition, ui::MF_BYPOSITION);
    return true;
  }
  Rename(help, kWebPosition, title);
  std::array<std::string, 6> names;
  bool all_empty = true;
  for (std::uint32_t i = 0; i < names.size(); ++i) {
    names[i] = TextAt(&array, i);
    all_empty = all_empty && names[i].empty();
  }
  if (all_empty) {
    ui::DeleteMenu(help, kWebPosition, ui::MF_BYPOSITION);
    return true;
  }
  // The later separator goes first, so the earlier one is still where the template put it.
  const auto [first, second] = SeparatorsToDelete(names);
  if (second) ui::DeleteMenu(web, kSecondSeparator, ui::MF_BYPOSITION);
  if (first) ui::DeleteMenu(web, kFirstSeparator, ui::MF_BYPOSITION);
  for (std::size_t i = 0; i < kWebItems.size(); ++i) SetOrDelete(web, kWebItems[i], names[i]);
  return true;
}

bool TrimBooksMenu(ui::HMENU menu_bar, const std::string& title, const ole::Variant& texts) {
  const ole::SafeArray& array = RequireArray(texts);
  const ui::HMENU help = HelpWithSubMenuAt(menu_bar, kBooksPosition);
  if (help == ui::kNoMenu) return false;
  if (title.empty() || ArrayCount(&array) != 1) {
    ui::DeleteMenu(help, kBooksPosition, ui::MF_BYPOSITION);
    return true;
  }
  Rename(help, kBooksPosition, title);
  const std::string book = TextAt(&array, 0);
  if (book.empty())
    ui::DeleteMenu(help, kBooksPosition, ui::MF_BYPOSITION);
  else
    ui::ModifyMenu(ui::GetSubMenu(help, kBooksPosition), kBookItem,
                   ui::MF_BYCOMMAND | ui::MF_STRING, kBookItem, book);
  return true;
}
