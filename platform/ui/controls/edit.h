// Edit boxes: the text is the window's text; the selection runs from start to end (equal: the
// caret). Setting the text by code sends EN_CHANGE for single-line edits, as the platform does.
#pragma once

#include <string_view>

#include "ui/wnd.h"

namespace ui {

class CEdit : public CWnd {
public:
  // -1 as end: to the end of the text.
  void SetSel(std::int32_t start, std::int32_t end);
  void GetSel(std::int32_t& start, std::int32_t& end) const;
  // Replaces the selection; like text set by code, a single-line edit sends EN_CHANGE.
  void ReplaceSel(std::string_view text);
};

// Puts the text in place of the edit's selection and leaves the caret after it; silent.
bool InsertAtSelection(HWND edit, std::string_view text);

}  // namespace ui
