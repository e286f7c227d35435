// One fixed table of screen and font metrics, so every size the system computes from them is the
// same on every machine and in every run.
#pragma once

#include <cstdint>
#include <string_view>

#include "ui/types.h"

namespace ui {

inline constexpr int SM_CXSCREEN = 0;
inline constexpr int SM_CYSCREEN = 1;
inline constexpr int SM_CXVSCROLL = 2;
inline constexpr int SM_CYHSCROLL = 3;
inline constexpr int SM_CYCAPTION = 4;
inline constexpr int SM_CXBORDER = 5;
inline constexpr int SM_CYBORDER = 6;
inline constexpr int SM_CXDLGFRAME = 7;
inline constexpr int SM_CYDLGFRAME = 8;
inline constexpr int SM_CXICON = 11;
inline constexpr int SM_CYICON = 12;
inline constexpr int SM_CXSMICON = 49;
inline constexpr int SM_CYSMICON = 50;

// The metric's value; 0 for an index the table does not hold, as the platform answers.
std::int32_t GetSystemMetrics(int index);

// The dialog font: every character is this wide and high, and dialog units scale by them.
inline constexpr std::int32_t kCharWidth = 6;
inline constexpr std::int32_t kCharHeight = 13;
inline constexpr std::int32_t kPixelsPerInch = 96;
// A standard push button (50 by 14 dialog units) and the gap between buttons in a row.
inline constexpr std::int32_t kButtonWidth = 75;
inline constexpr std::int32_t kButtonHeight = 23;
inline constexpr std::int32_t kButtonGap = 6;
// Rows of lists, trees and list views.
inline constexpr std::int32_t kItemHeight = 16;
// Status bars and toolbars docked along an edge.
inline constexpr std::int32_t kBarHeight = 22;
// A toolbar's button, and the room a separator takes between buttons.
inline constexpr std::int32_t kToolButtonWidth = 23;
inline constexpr std::int32_t kToolButtonHeight = 22;
inline constexpr std::int32_t kToolSeparatorWidth = 8;

// Dialog units to pixels (a horizontal unit is a quarter, a vertical one an eighth of the font).
RECT MapDialogRect(const RECT& dialog_units);
// The width and height of one line of text in the dialog font.
SIZE GetTextExtent(std::string_view text);

}  // namespace ui
