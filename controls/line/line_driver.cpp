// The dimension line on the text screen and under the driver's steps, which act as a person's
// mouse does.
#include <cstdint>
#include <limits>

#include "flyout/flyout_ctrl.h"
#include "line/line_ctrl.h"
#include "ui/cursor.h"
#include "ui/messages.h"
#include "ui/script_words.h"
#include "ui/timers.h"
#include "ui/user_input.h"
#include "ui/window_api.h"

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

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// A row not found in item `index`'s flyout, or in `row`'s second flyout: the step that opens that
// flyout (the screen drawn again shows its rows), and for the first flyout how a row one flyout
// deeper, such as a measure below its folder, is chosen.
std::string MissingRow(int index, const std::string* row, const std::string& text) {
  const std::string item = std::to_string(index + 1);
  if (row) {
    return "no row " + Quoted(text) + " in the second flyout of " + Quoted(*row) + " (line open " +
           item + " " + Quoted(*row) + ", then an empty line, shows its rows)";
  }
  return "no row " + Quoted(text) + " in item " + item + "'s flyout (line open " + item +
         ", then an empty line, shows its rows; one in a row's second flyout is chosen with line "
         "choose " + item + " ROW " + Quoted(text) + ")";
}

// An item's number: items count from 1, so no number below 0 names one.
std::optional<int> Number(const std::string& word) {
  const std::optional<std::int64_t> number = ui::WordNumber(word);
  if (!number || *number < 0 || *number > std::numeric_limits<int>::max()) return std::nullopt;
  return static_cast<int>(*number);
}

// The scroll arrow a step names, and where it stands on the screen.
struct ScrollArrow {
  const char* word;
  int id;
  const char* mark;
};
constexpr ScrollArrow kScrollArrows[] = {{"first", kLineScrollHome, "[<<]"},
                                         {"left", kLineScrollLeft, "[<]"},
                                         {"right", kLineScrollRight, "[>]"},
                                         {"last", kLineScrollEnd, "[>>]"}};

}  // namespace

std::vector<std::string> CZVLineCtrl::ScreenLines() const {
  // The items shown between the scroll arrows shown, numbered from 1 among all items.
  std::string items = "line:";
  const auto arrows = [&](int first, int last) {
    for (int i = first; i <= last; ++i)
      if (IsScrollButtonShown(kScrollArrows[i].id))
        items += std::string(" ") + kScrollArrows[i].mark;
  };
  arrows(0, 1);
  const int end = std::min(end_visible_, static_cast<int>(items_.size()));
  for (int i = std::max(first_visible_ - 1, 0); i < end; ++i)
    items += (i == first_visible_ - 1 ? " " : " | ") + std::string(i == current_ ? ">" : "") +
             std::to_string(i + 1) + " " + items_[i].text;
  arrows(2, 3);
  std::vector<std::string> lines{items};
  for (const auto& [menu_id, title] :
       {std::pair{kLineMenuId, "flyout: "}, std::pair{kLineSubMenuId, "second flyout: "}}) {
    const auto menu = ole::QueryInterface<CZVFlyoutCtrl>(MenuOf(menu_id).control);
    if (menu && menu->IsShown()) lines.push_back(title + Rows(*menu));
  }
  return lines;
}

std::string CZVLineCtrl::ShownItem(int index) const {
  const std::string item = "item " + std::to_string(index + 1);
  if (index < 0 || index >= static_cast<int>(items_.size())) return "no " + item;
  if (index < first_visible_ - 1)
    return item + " is scrolled out of the line (line scroll left shows it)";
  if (index >= end_visible_)
    return item + " is scrolled out of the line (line scroll right shows it)";
  return "";
}

std::string CZVLineCtrl::OpenItem(int index) {
  if (std::string failure = ShownItem(index); !failure.empty()) return failure;
  if (current_ == index && IsMenuShown(kLineMenuId)) return "";
  // Resting on the item again means leaving it first.
  if (current_ == index) ui::SendMouse(m_hWnd, ui::WM_MOUSEMOVE, {0, -1});
  ui::SendMouse(m_hWnd, ui::WM_MOUSEMOVE, ItemPoint(index));
  ui::AdvanceClock(kHoverMs);
  return IsMenuShown(kLineMenuId) ? "" : "item " + std::to_string(index + 1) + " has no flyout";
}

ui::POINT CZVLineCtrl::ItemPoint(int index) const {
  const ui::RECT& rect = items_[index].rect;
  return {(rect.left + rect.right) / 2 - offset_, (rect.top + rect.bottom) / 2};
}

std::string CZVLineCtrl::OpenFlyouts(int index, const std::string* row) {
  if (std::string failure = OpenItem(index); !failure.empty() || !row) return failure;
  if (!RestOnRow(kLineMenuId, *row)) return MissingRow(index, nullptr, *row);
  return IsMenuShown(kLineSubMenuId) ? "" : "row " + Quoted(*row) + " has no second flyout";
}

bool CZVLineCtrl::RestOnRow(int menu_id, const std::string& text) {
  const auto menu = ole::QueryInterface<CZVFlyoutCtrl>(MenuOf(menu_id).control);
  const std::vector<CDimMenuItem>& rows = menu->Rows();
  int row = 0;
  while (row < static_cast<int>(rows.size()) && rows[row].text != text) ++row;
  if (row == static_cast<int>(rows.size())) return false;
  // A row scrolled out of the menu is reached by clicks on the band toward it.
  for (std::size_t click = 0; !menu->IsRowShown(row) && click < rows.size(); ++click) {
    const ui::POINT band = menu->PointToward(row);
    ui::SendMouse(menu->m_hWnd, ui::WM_LBUTTONDOWN, band, ui::MK_LBUTTON);
    ui::SendMouse(menu->m_hWnd, ui::WM_LBUTTONUP, band);
  }
  ui::SendMouse(menu->m_hWnd, ui::WM_MOUSEMOVE, menu->PointToward(row));
  return true;
}

std::string CZVLineCtrl::ChooseRow(int index, const std::string* row, const std::string& text) {
  if (std::string failure = OpenFlyouts(index, row); !failure.empty()) return failure;
  const int menu_id = row ? kLineSubMenuId : kLineMenuId;
  if (!RestOnRow(menu_id, text)) return MissingRow(index, row, text);
  const ui::POINT point = ui::ScreenToClient(MenuWindow(menu_id), ui::GetCursorPos());
  ui::SendMouse(MenuWindow(menu_id), ui::WM_LBUTTONDOWN, point, ui::MK_LBUTTON);
  ui::SendMouse(MenuWindow(menu_id), ui::WM_LBUTTONUP, point);
  return "";
}

std::string CZVLineCtrl::Scroll(const std::string& way) {
  for (const ScrollArrow& arrow : kScrollArrows) {
    if (way != arrow.word) continue;
    const win::HWND button = ui::GetDlgItem(m_hWnd, arrow.id);
    if (!IsScrollButtonShown(arrow.id))
      return std::string("the line has no ") + arrow.mark + ": no item lies that way";
    // The hand leaves the items along the line's edge for the arrow, which takes the click: the
    // line hears nothing of the point under the arrow, where an item may end.
    const ui::RECT place = ui::GetWindowRect(button);
    const ui::POINT middle{(place.left + place.right) / 2, (place.top + place.bottom) / 2};
    ui::SendMouse(m_hWnd, ui::WM_MOUSEMOVE, {ui::ScreenToClient(m_hWnd, middle).x, -1});
    ui::SetCursorPos(middle);
    ui::ClickButton(button);
    return "";
  }
  return "line scroll takes first, left, right or last";
}

std::string CZVLineCtrl::DragItem(int index) {
  if (std::string failure = ShownItem(index); !failure.empty()) return failure;
  // The drag starts as the button goes down on the item; the hand then moves on to the target.
  ui::SendMouse(m_hWnd, ui::WM_MOUSEMOVE, ItemPoint(index));
  ui::SendMouse(m_hWnd, ui::WM_LBUTTONDOWN, ItemPoint(index), ui::MK_LBUTTON);
  return "";
}

std::vector<std::string> CZVLineCtrl::DriverStepHelp() const {
  return {
      "line open N [ROW]   resting on item N of the dimension line till its flyout opens, "
      "then on ROW",
      "line choose N [ROW] CHOICE   a click on CHOICE in item N's flyout, or in ROW's second "
      "flyout",
      "line scroll first|left|right|last   a click on the line's arrow [<<] [<] [>] [>>]",
      "drag line N to <target>   the line's item N dragged and dropped on the target"};
}

std::optional<std::string> CZVLineCtrl::TakeDriverStep(const std::vector<std::string>& words) {
  if (words.size() >= 2 && words[0] == "drag" && words[1] == "line") {
    const std::optional<int> item = words.size() == 3 ? Number(words[2]) : std::nullopt;
    return item ? DragItem(*item - 1) : std::string("drag line takes an item's number");
  }
  if (words.empty() || words[0] != "line") return std::nullopt;
  if (words.size() == 3 && words[1] == "scroll") return Scroll(words[2]);
  const std::optional<int> item = words.size() >= 3 ? Number(words[2]) : std::nullopt;
  const std::string* row = words.size() == 5 ? &words[3] : nullptr;
  if (item && words[1] == "open" && (words.size() == 3 || words.size() == 4))
    return OpenFlyouts(*item - 1, words.size() == 4 ? &words[3] : nullptr);
  if (item && words[1] == "choose" && (words.size() == 4 || words.size() == 5))
    return ChooseRow(*item - 1, row, words.back());
  return std::string("line takes open N [ROW], choose N [ROW] CHOICE, or scroll and a way");
}
