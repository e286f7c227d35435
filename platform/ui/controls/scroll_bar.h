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

// A vertical bar; without it the bar is horizontal.
inline constexpr std::uint32_t SBS_VERT = 0x1;

// What a person does to a bar: the low word of WM_HSCROLL and WM_VSCROLL.
inline constexpr UINT SB_LINEUP = 0;
inline constexpr UINT SB_LINEDOWN = 1;
inline constexpr UINT SB_PAGEUP = 2;
inline constexpr UINT SB_PAGEDOWN = 3;
inline constexpr UINT SB_THUMBPOSITION = 4;
inline constexpr UINT SB_THUMBTRACK = 5;
inline constexpr UINT SB_TOP = 6;
inline constexpr UINT SB_BOTTOM = 7;
inline constexpr UINT SB_ENDSCROLL = 8;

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

// A person's use of the bar: WM_VSCROLL (a vertical bar) or WM_HSCROLL goes to its parent with
// the action, and the bar's handle, then SB_ENDSCROLL. Dragging the thumb (SB_THUMBTRACK) sends
// the position it is dropped at, within the bar's range, then SB_THUMBPOSITION. The bar itself
// does not move: its parent moves it, as on the platform. False for a bar a person cannot reach.
bool Scroll(HWND bar, UINT action, std::int32_t position = 0);

}  // namespace ui
