/*
 * Keeps a toolbar's buttons in its window's ToolBarState and works out their places, presses and
 * tips from that list. The list order is the order on screen, and an id of 0 marks a separator,
 * which lookups by id never match. Places are computed on demand from the button states and the
 * client area, so hiding a button moves the later ones with no further step. Presses and tip
 * requests go to the parent window, and a tip falls back to the command's string.
 */
#include "ui/controls/tool_bar.h"

#include "ui/cursor.h"
#include "ui/message_queue.h"
#include "ui/metrics.h"
#include "ui/resources.h"
#include "ui/window_table.h"
#include "win/string_table.h"

namespace ui {

namespace {

// Answers the first button when an id occurs twice. The pointer leads into the buttons vector, so
// it must not outlive a call to SetButtons.
ToolButton* FindButton(HWND toolbar, UINT id) {
  auto* state = FindState<ToolBarState>(toolbar);
  if (!state || id == 0) return nullptr;
  for (ToolButton& button : state->buttons)
    if (button.id == id) return &button;
  return nullptr;
}

// Sets one state of the button; false when there is no such button.
bool SetButtonState(HWND toolbar, UINT id, bool ToolButton::*state, bool value) {
  // The member pointer picks which flag to write, so the enable, check and hide setters share this
  // one lookup.
  ToolButton* button = FindButton(toolbar, id);
  if (!button) return false;
  button->*state = value;
  return true;
}

RECT ItemRect(HWND toolbar, int index) {
  const auto* state = FindState<ToolBarState>(toolbar);
  if (!state || index < 0 || static_cast<std::size_t>(index) >= state->buttons.size()) return {};
  const RECT client = GetClientRect(toolbar);
  const auto length = [](const ToolButton& item) {
    // Hidden is tested first, so a hidden item takes no room whatever its id.
    return item.hidden ? 0 : item.id == 0 ? kToolSeparatorWidth : kToolButtonWidth;
  };
  std::int32_t along = 0;
  // For a button, a separator and a button in a row, the third starts at kToolButtonWidth +
  // kToolSeparatorWidth.
  for (int i = 0; i < index; ++i) along += length(state->buttons[static_cast<std::size_t>(i)]);
  const std::int32_t size = length(state->buttons[static_cast<std::size_t>(index)]);
  // A client area taller than wide makes a column; a square one counts as a row.
  if (client.Height() > client.Width()) return {0, along, kToolButtonWidth, along + size};
  return {along, 0, along + size, kToolButtonHeight};
}

}  // namespace

bool CToolBar::Create(CWnd* parent, std::string_view title, int id) {
  if (!parent) return false;
  const RECT client = parent->GetClientRect();
  return CreateEx({0,
                   "ToolbarWindow32",
                   std::string(title),
                   WS_CHILD | WS_VISIBLE,
                   {0, 0, client.right, kBarHeight},
                   parent->m_hWnd,
                   id});
}

bool CToolBar::LoadToolBar(int id) {
  const ToolBarTemplate* toolbar = FindToolBarTemplate(id);
  // Without a template of that id the present buttons stay as they are.
  return toolbar && SetButtons(toolbar->buttons);
}

bool CToolBar::SetButtons(const std::vector<UINT>& ids) {
  auto* state = FindState<ToolBarState>(m_hWnd);
  if (!state) return false;
  // Enabled, checked and hidden states set earlier are lost with the old list.
  state->buttons.clear();
  for (UINT id : ids) state->buttons.push_back({id});
  return true;
}

int CToolBar::GetCount() const {
  const auto* state = FindState<ToolBarState>(m_hWnd);
  return state ? static_cast<int>(state->buttons.size()) : 0;
}

UINT CToolBar::GetItemID(int index) const {
  const auto* state = FindState<ToolBarState>(m_hWnd);
  if (!state || index < 0 || static_cast<std::size_t>(index) >= state->buttons.size()) return 0;
  return state->buttons[static_cast<std::size_t>(index)].id;
}

int CToolBar::CommandToIndex(UINT id) const {
  for (int i = 0; i < GetCount(); ++i)
    if (id != 0 && GetItemID(i) == id) return i;
  return -1;
}

// A hidden button still answers its place along the bar, with no length.
RECT ToolBarButtonRect(HWND toolbar, UINT id) {
  const auto* state = FindState<ToolBarState>(toolbar);
  for (std::size_t i = 0; state && id != 0 && i < state->buttons.size(); ++i)
    if (state->buttons[i].id == id) return ItemRect(toolbar, static_cast<int>(i));
  return {};
}

// Hidden items have empty rectangles, so no point falls on them; a point on a separator answers
// the separator's own id, 0.
UINT ToolBarButtonAt(HWND toolbar, POINT client) {
  const auto* state = FindState<ToolBarState>(toolbar);
  const int count = state ? static_cast<int>(state->buttons.size()) : 0;
  for (int i = 0; i < count; ++i)
    if (PtInRect(ItemRect(toolbar, i), client))
      return state->buttons[static_cast<std::size_t>(i)].id;
  return 0;
}

bool CToolBar::EnableButton(UINT id, bool enable) {
  return SetButtonState(m_hWnd, id, &ToolButton::enabled, enable);
}
bool CToolBar::CheckButton(UINT id, bool check) {
  return SetButtonState(m_hWnd, id, &ToolButton::checked, check);
}
bool CToolBar::HideButton(UINT id, bool hide) {
  return SetButtonState(m_hWnd, id, &ToolButton::hidden, hide);
}

bool CToolBar::IsButtonEnabled(UINT id) const {
  const ToolButton* button = FindButton(m_hWnd, id);
  return button && button->enabled;
}
bool CToolBar::IsButtonChecked(UINT id) const {
  const ToolButton* button = FindButton(m_hWnd, id);
  return button && button->checked;
}
bool CToolBar::IsButtonHidden(UINT id) const {
  const ToolButton* button = FindButton(m_hWnd, id);
  return button && button->hidden;
}

// The button's own states are left alone: a press does not turn the checked state, which changes
// through CheckButton.
bool PressToolBarButton(HWND toolbar, UINT id) {
  const ToolButton* button = FindButton(toolbar, id);
  if (!button || !button->enabled || button->hidden || !IsWindowVisible(toolbar) ||
      !IsWindowEnabled(toolbar))
    return false;
  SendMessage(GetParent(toolbar), WM_COMMAND, MAKEWPARAM(static_cast<std::uint16_t>(id), 0));
  return true;
}

bool IsToolTipRequest(UINT message, LPARAM lparam) {
  // The message is tested first because lparam points to an NMHDR only for WM_NOTIFY.
  return message == WM_NOTIFY && reinterpret_cast<const NMHDR*>(lparam)->code == TTN_NEEDTEXT;
}

std::string ToolBarButtonTip(HWND toolbar, UINT id) {
  std::string tip;
  NMTTDISPINFO info;
  info.hdr.hwndFrom = toolbar;
  info.hdr.idFrom = id;
  info.hdr.code = TTN_NEEDTEXT;
  // The parent writes straight into the local string while SendMessage runs, so a handler must not
  // keep the pointer.
  info.text = &tip;
  // A nonzero answer is final even if the text is empty; after a zero answer anything written is
  // dropped and the command's string is used.
  if (SendMessage(GetParent(toolbar), WM_NOTIFY, id, reinterpret_cast<LPARAM>(&info)) != 0)
    return tip;
  return ToolTipOfCommandString(win::LoadString(id));
}

std::string ToolTipOfCommandString(std::string_view text) {
  // The last newline counts: "Save the file\nSave" gives "Save", and a text ending in a newline
  // gives an empty tip.
  const std::size_t newline = text.rfind('\n');
  return newline == std::string_view::npos ? std::string() : std::string(text.substr(newline + 1));
}

}  // namespace ui
