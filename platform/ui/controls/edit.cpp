/*
 * Keeps an edit's selection as an ordered range within its text and replaces that range on
 * request.
 */
#include "ui/controls/edit.h"

#include <algorithm>

#include "ui/message_queue.h"
#include "ui/window_table.h"

namespace ui {

void CEdit::SetSel(std::int32_t start, std::int32_t end) {
  auto* edit = FindState<EditState>(m_hWnd);
  if (!edit) return;
  const auto length = static_cast<std::int32_t>(GetWindowText().size());
  // A negative position means the end of the text. With five characters, (0, -1) gives 0 to 5 and
  // (4, 2) gives 2 to 4.
  auto clamp = [&](std::int32_t at) { return at < 0 ? length : std::min(at, length); };
  edit->selection_start = std::min(clamp(start), clamp(end));
  edit->selection_end = std::max(clamp(start), clamp(end));
}

void CEdit::GetSel(std::int32_t& start, std::int32_t& end) const {
  const auto* edit = FindState<EditState>(m_hWnd);
  start = edit ? edit->selection_start : 0;
  end = edit ? edit->selection_end : 0;
}

void CEdit::ReplaceSel(std::string_view text) {
  // The notice follows only a replacement that was made.
  if (InsertAtSelection(m_hWnd, text) && !(GetStyle() & ES_MULTILINE))
    SendCommandNotice(m_hWnd, EN_CHANGE);
}

bool InsertAtSelection(HWND handle, std::string_view text) {
  Window* window = FindWindow(handle);
  auto* edit = FindState<EditState>(handle);
  if (!window || !edit) return false;
  window->text.replace(edit->selection_start, edit->selection_end - edit->selection_start, text);
  // Replacing 1 to 3 of "abcd" with "xyz" gives "axyzd" and the caret at 4.
  edit->selection_start = edit->selection_end =
      edit->selection_start + static_cast<std::int32_t>(text.size());
  return true;
}

}  // namespace ui
