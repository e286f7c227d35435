/*
 * Keeps a spin button's range, position and buddy in its window's SpinState. Setting a position,
 * through the class or by window handle, runs through SetSpinPosition, which clamps it and writes
 * it to the buddy. Changing the range or the buddy alone does neither.
 */
#include "ui/controls/spin_button.h"

#include <algorithm>

#include "ui/window_table.h"

namespace ui {

void CSpinButtonCtrl::SetRange32(std::int32_t lower, std::int32_t upper) {
  if (auto* spin = FindState<SpinState>(m_hWnd)) {
    spin->lower = lower;
    spin->upper = upper;
  }
}

void CSpinButtonCtrl::GetRange32(std::int32_t& lower, std::int32_t& upper) const {
  const auto* spin = FindState<SpinState>(m_hWnd);
  lower = spin ? spin->lower : 0;
  upper = spin ? spin->upper : 0;
}

std::int32_t CSpinButtonCtrl::SetPos32(std::int32_t position) {
  return SetSpinPosition(m_hWnd, position);
}

std::int32_t SetSpinPosition(HWND window, std::int32_t position) {
  auto* spin = FindState<SpinState>(window);
  if (!spin) return 0;
  // With lower 10 and upper 0, a position of 15 becomes 10.
  const std::int32_t previous = spin->position;
  // The range may run either way (upper below lower counts down).
  spin->position =
      std::clamp(position, std::min(spin->lower, spin->upper), std::max(spin->lower, spin->upper));
  // Comes last, as the text change may run handlers; it is written even when the position stays
  // the same.
  if (spin->buddy != kNoWindow) ui::SetWindowText(spin->buddy, std::to_string(spin->position));
  return previous;
}

std::int32_t CSpinButtonCtrl::GetPos32() const {
  const auto* spin = FindState<SpinState>(m_hWnd);
  return spin ? spin->position : 0;
}

CWnd* CSpinButtonCtrl::SetBuddy(CWnd* buddy) {
  auto* spin = FindState<SpinState>(m_hWnd);
  if (!spin) return nullptr;
  CWnd* previous = FromHandle(spin->buddy);
  // A null buddy detaches the present one.
  spin->buddy = buddy ? buddy->m_hWnd : kNoWindow;
  return previous;
}

CWnd* CSpinButtonCtrl::GetBuddy() const {
  const auto* spin = FindState<SpinState>(m_hWnd);
  return spin ? FromHandle(spin->buddy) : nullptr;
}

}  // namespace ui
