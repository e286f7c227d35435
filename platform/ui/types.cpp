/*
 * Makes new rectangles by plain edge arithmetic, leaving the caller's untouched.
 */
#include "ui/types.h"

#include <algorithm>

namespace ui {

RECT IntersectRect(const RECT& a, const RECT& b) {
  const RECT overlap{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                     std::min(a.bottom, b.bottom)};
  // Touching edges do not overlap: right 10 against left 10 gives all zeros.
  return overlap.IsEmpty() ? RECT{} : overlap;
}

RECT OffsetRect(RECT rect, std::int32_t dx, std::int32_t dy) {
  return {rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy};
}

}  // namespace ui
