// The drag source of the tree and the line: while the target refuses the drop it shows the
// module's no-drop cursor; otherwise the cursor the target set stays.
#pragma once

#include "ui/drag_drop.h"

class CControlDropSource {
public:
  explicit CControlDropSource(int no_drop_cursor) : no_drop_cursor_(no_drop_cursor) {}

  void GiveFeedback(ui::DROPEFFECT effect) const {
    if (effect == ui::DROPEFFECT_NONE) ui::SetCursor(no_drop_cursor_);
  }
  // Runs the drag with an empty data object: the target learns what was dragged from the
  // control's BeginDrag event.
  ui::DROPEFFECT DoDragDrop(ui::DROPEFFECT allowed) const {
    return ui::DoDragDrop(allowed, [this](ui::DROPEFFECT effect) { GiveFeedback(effect); });
  }

private:
  int no_drop_cursor_;
};
