/*
 * Reads and writes the check mark in the window's shared state; without button state, reads give
 * unchecked and writes do nothing.
 */
#include "ui/controls/button.h"

#include "ui/window_table.h"

namespace ui {

int CButton::GetCheck() const {
  const auto* button = FindState<ButtonState>(m_hWnd);
  return button ? button->check : BST_UNCHECKED;
}

void CButton::SetCheck(int check) {
  if (auto* button = FindState<ButtonState>(m_hWnd)) button->check = check;
}

}  // namespace ui
