// A dialog bar: a bar made from a dialog template, with the template's controls, as a child of
// its frame. Its size is the template's; the template's caption is its title when it floats.
#pragma once

#include "ui/wnd.h"

namespace ui {

inline constexpr const char* kDialogBarClass = "AfxControlBar";

class CDialogBar : public CWnd {
public:
  // False when the template is not found or the window cannot be made.
  bool Create(CWnd* parent, int template_id, int id);
};

}  // namespace ui
