// Drag and drop as a session the driver steps: the source starts a drag, and the steps queued
// before (hover a screen point, drop, cancel) are taken in order; a drag with no step left is
// cancelled, as a release before the mouse left the drag-start area is. Drop targets register
// their windows; the source hears the effect of every hover through its feedback.
#pragma once

#include <cstdint>
#include <functional>

#include "ui/types.h"

namespace ui {

using DROPEFFECT = std::uint32_t;
inline constexpr DROPEFFECT DROPEFFECT_NONE = 0;
inline constexpr DROPEFFECT DROPEFFECT_COPY = 1;

class DropTarget {
public:
  // The effect the target would take at the screen point.
  virtual DROPEFFECT DragOver(POINT screen, DROPEFFECT allowed) = 0;
  virtual DROPEFFECT Drop(POINT screen, DROPEFFECT allowed) = 0;

protected:
  ~DropTarget() = default;
};

void RegisterDragDrop(HWND window, DropTarget* target);
void RevokeDragDrop(HWND window);

struct DragStep {
  enum Kind { Hover, Drop, Cancel } kind = Cancel;
  POINT screen;
};
void QueueDragStep(DragStep step);
// Forgets the steps queued for a drag that did not start; true when there were any.
bool ClearDragSteps();

// Runs the drag to its end; answers the effect of the drop, DROPEFFECT_NONE when cancelled or
// dropped where no target took it.
DROPEFFECT DoDragDrop(DROPEFFECT allowed, const std::function<void(DROPEFFECT)>& feedback);

// The cursor shown, by resource id of the module that set it (0: the arrow).
void SetCursor(int resource);
int GetCursor();

}  // namespace ui
