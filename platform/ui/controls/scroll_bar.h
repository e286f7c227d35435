// Scroll bar controls: a range, a page and a position. The page is kept within the range's size
// and the position within the range less the page, as the platform keeps them.
#pragma once

#include <cstdint>

#include "ui/wnd.h"

namespace ui {

inline constexpr UINT SIF_RANGE = 0x1;
inline constexpr UINT SIF_PAGE = 0x2;
inline constexpr UINT SIF_POS = 0x4;
inline constexpr UINT SIF_ALL = SIF_RANGE | SIF_PAGE | SIF_POS;

struct SCROLLINFO {
  UINT fMask = SIF_ALL;  // what is set or asked for
  std::int32_t nMin = 0;
  std::int32_t nMax = 0;
  std::uint32_t nPage = 0;
  std::int32_t nPos = 0;
};

class CScrollBar : public CWnd {
public:
  bool SetScrollInfo(const SCROLLINFO& info);
  bool GetScrollInfo(SCROLLINFO& info) const;
  std::int32_t SetScrollPos(std::int32_t position);  // answers the previous position
  std::int32_t GetScrollPos() const;
  void SetScrollRange(std::int32_t min, std::int32_t max);
};

}  // namespace ui
