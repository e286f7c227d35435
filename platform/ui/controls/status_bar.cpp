/*
 * Keeps a status bar's panes in its window's StatusBarState, where SetIndicators lays them out and
 * the other methods reach them by index. SetIndicators has to come before any pane is set, since
 * the pane setters change existing panes and add none. Pane access goes through FindPane, which
 * turns a bad index or a window without state into a plain failure.
 */
#include "ui/controls/status_bar.h"

#include "ui/metrics.h"
#include "ui/window_table.h"

namespace ui {

namespace {

// The pointer leads into the panes vector, so it must not be kept across SetIndicators.
StatusPane* FindPane(HWND bar, int index) {
  auto* state = FindState<StatusBarState>(bar);
  if (!state || index < 0 || static_cast<std::size_t>(index) >= state->panes.size()) return nullptr;
  return &state->panes[static_cast<std::size_t>(index)];
}

}  // namespace

bool CStatusBar::Create(CWnd* parent, int id) {
  if (!parent) return false;
  // The place is worked out from the client area as it is now.
  const RECT client = parent->GetClientRect();
  return CreateEx({0,
                   "msctls_statusbar32",
                   "",
                   WS_CHILD | WS_VISIBLE,
                   {0, client.bottom - kBarHeight, client.right, client.bottom},
                   parent->m_hWnd,
                   id});
}

bool CStatusBar::SetIndicators(const std::vector<UINT>& ids) {
  auto* state = FindState<StatusBarState>(m_hWnd);
  if (!state) return false;
  // The old panes go with their texts and styles, so pane info must be set again afterwards.
  state->panes.clear();
  for (UINT id : ids) state->panes.push_back({id, 0, 0, ""});
  return true;
}

// The pane's text is left alone.
bool CStatusBar::SetPaneInfo(int index, UINT id, UINT style, std::int32_t width) {
  StatusPane* pane = FindPane(m_hWnd, index);
  if (!pane) return false;
  pane->id = id;
  pane->style = style;
  pane->width = width;
  return true;
}

// On failure the three outputs keep the caller's values.
bool CStatusBar::GetPaneInfo(int index, UINT& id, UINT& style, std::int32_t& width) const {
  const StatusPane* pane = FindPane(m_hWnd, index);
  if (!pane) return false;
  id = pane->id;
  style = pane->style;
  width = pane->width;
  return true;
}

bool CStatusBar::SetPaneText(int index, std::string_view text) {
  StatusPane* pane = FindPane(m_hWnd, index);
  if (!pane) return false;
  pane->text = std::string(text);
  return true;
}

std::string CStatusBar::GetPaneText(int index) const {
  const StatusPane* pane = FindPane(m_hWnd, index);
  return pane ? pane->text : std::string();
}

// When panes share an id, the first one is answered.
int CStatusBar::CommandToIndex(UINT id) const {
  const auto* state = FindState<StatusBarState>(m_hWnd);
  if (!state) return -1;
  for (std::size_t i = 0; i < state->panes.size(); ++i)
    if (state->panes[i].id == id) return static_cast<int>(i);
  return -1;
}

}  // namespace ui
