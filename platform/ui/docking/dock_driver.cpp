// The docking frame on the text screen and under the driver's steps: where each bar lies, and a
// person's mouse on a bar's gripper or its floating window's caption and close box.
#include "ui/cursor.h"
#include "ui/message_queue.h"
#include "ui/docking/dock_frame.h"
#include "ui/messages.h"
#include "ui/metrics.h"
#include "ui/script_words.h"
#include "ui/window_api.h"

namespace ui {

namespace {

const char* SideName(UINT side) {
  switch (side) {
    case AFX_IDW_DOCKBAR_TOP: return "top";
    case AFX_IDW_DOCKBAR_BOTTOM: return "bottom";
    case AFX_IDW_DOCKBAR_LEFT: return "left";
    case AFX_IDW_DOCKBAR_RIGHT: return "right";
    default: return "";
  }
}

// Answers 0 when no side has that name, which works as "none" because SideName gives the four
// sides names that are not empty.
UINT SideNamed(std::string_view name) {
  for (UINT side :
       {AFX_IDW_DOCKBAR_TOP, AFX_IDW_DOCKBAR_BOTTOM, AFX_IDW_DOCKBAR_LEFT, AFX_IDW_DOCKBAR_RIGHT})
    if (name == SideName(side)) return side;
  return 0;
}

// Refuses a word that is not a number or lies outside -32767 to 32767, so that a coordinate fits
// the signed 16-bit half that a mouse message gives it.
std::optional<std::int32_t> Coordinate(std::string_view word) {
  const std::optional<std::int64_t> value = WordNumber(word);
  if (!value || *value < -32767 || *value > 32767) return std::nullopt;
  return static_cast<std::int32_t>(*value);
}

LPARAM ScreenParam(POINT screen) { return MAKELPARAM(screen.x, screen.y); }

// The mouse held down on the non-client point, moved to `to` and let go there, with the keys held.
void DragFrom(HWND grip, POINT from, POINT to, UINT keys) {
  SetCursorPos(from);
  ui::SendMessage(grip, WM_NCLBUTTONDOWN, HTCAPTION, ScreenParam(from));
  // The move and release count from the corner of the pressed window, so a target outside it
  // becomes a negative or oversized client point, as a captured mouse reports it.
  const POINT client = ScreenToClient(grip, to);
  SendMouse(grip, WM_MOUSEMOVE, client, keys | MK_LBUTTON);
  SendMouse(grip, WM_LBUTTONUP, client, keys);
}

// A double click at the non-client point: the press and release, then the double click.
void DoubleClick(HWND grip, POINT at) {
  SetCursorPos(at);
  ui::SendMessage(grip, WM_NCLBUTTONDOWN, HTCAPTION, ScreenParam(at));
  // The release ends the drag that the press began. It comes at the same point, so EndBarDrag
  // takes it as a click and the bar stays put until the double click toggles it.
  SendMouse(grip, WM_LBUTTONUP, ScreenToClient(grip, at));
  ui::SendMessage(grip, WM_NCLBUTTONDBLCLK, HTCAPTION, ScreenParam(at));
}

}  // namespace

std::vector<std::string> CDockFrameWnd::ScreenLines() const {
  std::vector<std::string> lines;
  for (const Bar& bar : bars_) {
    // A docked toolbar with the id 0xE800 and the title Tools reads: bar 59392 "Tools": docked
    // top, row 0, column 0.
    std::string line = "bar " + std::to_string(bar.window->GetDlgCtrlID()) + " \"" +
                       bar.window->GetWindowText() + "\": ";
    if (!IsBarVisible(*bar.window)) line += "hidden, ";
    if (bar.floating) {
      const RECT rect = bar.floating->GetWindowRect();
      line += "floating at " + std::to_string(rect.left) + " " + std::to_string(rect.top);
    } else {
      line += std::string("docked ") + SideName(bar.docked.side) + ", row " +
              std::to_string(bar.docked.row) + ", column " + std::to_string(bar.docked.column);
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

std::vector<std::string> CDockFrameWnd::DriverStepHelp() const {
  return {"float BAR X Y   the bar (its id or title) dragged, Ctrl held, its window's corner to X Y",
          "float BAR   a double click on the docked bar's gripper: it floats where it floated last",
          "dock BAR top|bottom|left|right   the bar dragged by its gripper or caption to that edge",
          "dock BAR   a double click on the floating window's caption: docked where it was last",
          "close-float BAR   the close box of the bar's floating window clicked"};
}

// Ids are compared as decimal text, and the first match in the order the bars were enabled wins,
// whether by id or by title.
CDockFrameWnd::Bar* CDockFrameWnd::FindNamed(std::string_view name) {
  for (Bar& bar : bars_)
    if (std::to_string(bar.window->GetDlgCtrlID()) == name || bar.window->GetWindowText() == name)
      return &bar;
  return nullptr;
}

// The gripper of a docked bar (at its leading end) or the middle of its floating window's caption.
POINT CDockFrameWnd::GripPoint(const Bar& bar) const {
  if (bar.floating) {
    const RECT rect = bar.floating->GetWindowRect();
    // For a floating window at left 100 and 200 wide the point is x 200, halfway down the caption.
    return {rect.left + rect.Width() / 2, rect.top + GetSystemMetrics(SM_CYCAPTION) / 2};
  }
  const RECT rect = bar.window->GetWindowRect();
  // Along the top or bottom the gripper is at the left end; down a side it is at the upper end.
  // Three pixels in lands on it.
  if (bar.docked.side == AFX_IDW_DOCKBAR_TOP || bar.docked.side == AFX_IDW_DOCKBAR_BOTTOM)
    return {rect.left + 3, rect.top + rect.Height() / 2};
  return {rect.left + rect.Width() / 2, rect.top + 3};
}

std::optional<std::string> CDockFrameWnd::TakeDriverStep(const std::vector<std::string>& words) {
  // Nullopt means the step is not one of these; an empty string means it was done; other text says
  // why it was not.
  if (words.empty() || (words[0] != "float" && words[0] != "dock" && words[0] != "close-float"))
    return std::nullopt;
  const bool close = words[0] == "close-float", dock = words[0] == "dock";
  const std::size_t given = words.size() - 1;
  // Counts the words after the step's name: close-float takes 1, dock 1 or 2, float 1 or 3.
  if (close ? given != 1 : dock ? given != 1 && given != 2 : given != 1 && given != 3)
    return std::string(close ? "close-float takes a bar"
                       : dock ? "dock takes a bar, or a bar and a side"
                              : "float takes a bar, or a bar and X Y");
  Bar* bar = FindNamed(words[1]);
  if (!bar) return "no bar \"" + words[1] + "\"";
  // A person cannot press a bar that is not shown, so the step stops before it sends a message.
  if (!IsBarVisible(*bar->window)) return "bar " + words[1] + " is hidden";
  const bool floating = bar->floating != nullptr;
  // The window pressed is the floating window or the docked bar itself, the same two that BarOf
  // recognises.
  const HWND grip = floating ? bar->floating->m_hWnd : bar->window->m_hWnd;
  const RECT rect = ui::GetWindowRect(grip);
  if (close) {
    if (!floating) return "bar " + words[1] + " does not float";
    // A point 8 pixels in from the right edge, halfway down the caption. Sent as HTCLOSE and not
    // HTCAPTION, the press is one that ControlBarMouse leaves alone, so no drag starts.
    const POINT close_box{rect.right - 8, rect.top + GetSystemMetrics(SM_CYCAPTION) / 2};
    SetCursorPos(close_box);
    ui::SendMessage(grip, WM_NCLBUTTONDOWN, HTCLOSE, ScreenParam(close_box));
    ui::SendMessage(grip, WM_NCLBUTTONUP, HTCLOSE, ScreenParam(close_box));
    return "";
  }
  if (words.size() == 2) {
    // With no target, dock needs a floating bar and float a docked one, because the double click
    // only toggles between the two.
    if (floating != dock)
      return "bar " + words[1] + (floating ? " floats already" : " does not float");
    DoubleClick(grip, GripPoint(*bar));
    // The state noted before the click is compared with the one after it: if they are equal, the
    // toggle did not happen.
    return IsFloating(*bar->window) == floating ? "the bar stayed where it was" : "";
  }
  const POINT from = GripPoint(*bar);
  if (!dock) {
    const auto x = Coordinate(words[2]), y = Coordinate(words[3]);
    if (!x || !y) return std::string("a floating window's corner is X Y on the screen");
    // The window's corner follows the mouse; Ctrl held keeps the bar from docking.
    DragFrom(grip, from, {from.x + *x - rect.left, from.y + *y - rect.top}, MK_CONTROL);
    return IsFloating(*bar->window) ? "" : "the bar did not float";
  }
  const UINT side = SideNamed(words[2]);
  if (side == 0) return std::string("dock takes top, bottom, left or right");
  // Asked beforehand, because a drag to an edge the bar does not take would end with the bar
  // floating there.
  if (!TakesSide(*bar, side)) return "bar " + words[1] + " does not dock at the " + words[2];
  // To the middle of that edge of the room the bars take.
  const RECT room = DockRoom();
  const POINT origin = ClientToScreen(m_hWnd, {room.left, room.top});
  const POINT middle{origin.x + room.Width() / 2, origin.y + room.Height() / 2};
  // Each point lies 2 pixels from its edge, within the depth that DockSideAt grants even a side
  // without bars. For a room 300 high the bottom point is at 297, and 300 - 1 - 297 = 2.
  const POINT edge = side == AFX_IDW_DOCKBAR_TOP      ? POINT{middle.x, origin.y + 2}
                     : side == AFX_IDW_DOCKBAR_BOTTOM ? POINT{middle.x, origin.y + room.Height() - 3}
                     : side == AFX_IDW_DOCKBAR_LEFT   ? POINT{origin.x + 2, middle.y}
                                                      : POINT{origin.x + room.Width() - 3, middle.y};
  DragFrom(grip, from, edge, 0);
  // Both are checked because a floating bar remembers the side it was docked at last, so the side
  // alone proves nothing.
  return !IsFloating(*bar->window) && bar->docked.side == side ? "" : "the bar did not dock";
}

}  // namespace ui
