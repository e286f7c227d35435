// The dimension line on the text screen and under the driver's steps, which act as a person's
// mouse does.
#include <charconv>

#include "flyout/flyout_ctrl.h"
#include "line/line_ctrl.h"
#include "ui/cursor.h"
#include "ui/messages.h"
#include "ui/timers.h"

namespace {

// The longest the hover timer waits before the flyout opens.
constexpr std::uint64_t kHoverMs = 1000;

std::string Rows(const CZVFlyoutCtrl& menu) {
  std::string line;
  for (std::size_t i = 0; i < menu.Rows().size(); ++i)
    line += (i == 0 ? "" : " | ") + std::string(static_cast<int>(i) == menu.HotRow() ? ">" : "") +
            menu.Rows()[i].text;
  return line;
}

}  // namespace

std::vector<std::string> CZVLineCtrl::ScreenLines() const {
  std::string items = "line:";
  for (std::size_t i = 0; i < items_.size(); ++i)
    items += (i == 0 ? " " : " | ") + std::string(static_cast<int>(i) == current_ ? ">" : "") +
             std::to_string(i + 1) + " " + items_[i].text;
  std::vector<std::string> lines{items};
  for (const auto& [menu_id, title] :
       {std::pair{kLineMenuId, "flyout: "}, std::pair{kLineSubMenuId, "second flyout: "}}) {
    const auto menu = ole::QueryInterface<CZVFlyoutCtrl>(MenuOf(menu_id).control);
    if (menu && menu->IsShown()) lines.push_back(title + Rows(*menu));
  }
  return lines;
}

std::string CZVLineCtrl::OpenItem(int index) {
  const std::string item = "item " + std::to_string(index + 1);
  if (index < 0 || index >= static_cast<int>(items_.size())) return "no " + item;
  if (index < first_visible_ - 1 || index >= end_visible_) return item + " is not shown";
  if (current_ == index && IsMenuShown(kLineMenuId)) return "";
  // Resting on the item again means leaving it first.
  if (current_ == index) ui::SendMouse(m_hWnd, ui::WM_MOUSEMOVE, {0, -1});
  const ui::RECT& rect = items_[index].rect;
  ui::SendMouse(m_hWnd, ui::WM_MOUSEMOVE,
                {(rect.left + rect.right) / 2 - offset_, (rect.top + rect.bottom) / 2});
  ui::AdvanceClock(kHoverMs);
  return IsMenuShown(kLineMenuId) ? "" : item + " has no flyout";
}

std::string CZVLineCtrl::ChooseRow(int index, const std::string& text) {
  if (const std::string failure = OpenItem(index); !failure.empty()) return failure;
  const auto menu = ole::QueryInterface<CZVFlyoutCtrl>(menu_.control);
  const std::vector<CDimMenuItem>& rows = menu->Rows();
  int row = 0;
  while (row < static_cast<int>(rows.size()) && rows[row].text != text) ++row;
  if (row == static_cast<int>(rows.size())) return "no row \"" + text + "\"";
  // A row scrolled out of the menu is reached by clicks on the band toward it.
  for (std::size_t click = 0; !menu->IsRowShown(row) && click < rows.size(); ++click) {
    const ui::POINT band = menu->PointToward(row);
    ui::SendMouse(menu->m_hWnd, ui::WM_LBUTTONDOWN, band, ui::MK_LBUTTON);
    ui::SendMouse(menu->m_hWnd, ui::WM_LBUTTONUP, band);
  }
  const ui::POINT point = menu->PointToward(row);
  ui::SendMouse(menu->m_hWnd, ui::WM_MOUSEMOVE, point);
  ui::SendMouse(menu->m_hWnd, ui::WM_LBUTTONDOWN, point, ui::MK_LBUTTON);
  ui::SendMouse(menu->m_hWnd, ui::WM_LBUTTONUP, point);
  return "";
}

std::vector<std::string> CZVLineCtrl::DriverStepHelp() const {
  return {"line open N   resting on the dimension line's item N (from 1) till its flyout opens",
          "line choose N ROW   a click on the row of that text in item N's flyout"};
}

std::optional<std::string> CZVLineCtrl::TakeDriverStep(const std::vector<std::string>& words) {
  if (words.empty() || words[0] != "line") return std::nullopt;
  int item = 0;
  const bool numbered =
      words.size() >= 3 &&
      std::from_chars(words[2].data(), words[2].data() + words[2].size(), item).ptr ==
          words[2].data() + words[2].size();
  if (numbered && words.size() == 3 && words[1] == "open") return OpenItem(item - 1);
  if (numbered && words.size() == 4 && words[1] == "choose") return ChooseRow(item - 1, words[3]);
  return std::string("line takes open N, or choose N and a row");
}
