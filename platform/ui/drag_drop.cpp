/*
 * Plays a drag from a queue of steps against a map of registered windows. Both live for the whole
 * process, so steps a drag leaves behind stay queued for the next one unless ClearDragSteps runs.
 */
#include "ui/drag_drop.h"

#include <deque>
#include <map>

#include "ui/cursor.h"

namespace ui {

namespace {

std::map<HWND, DropTarget*>& Targets() {
  static std::map<HWND, DropTarget*> targets;
  return targets;
}

std::deque<DragStep>& Steps() {
  static std::deque<DragStep> steps;
  return steps;
}

int shown_cursor = 0;

DropTarget* TargetAt(POINT screen) {
  for (const auto& [window, target] : Targets())
    if (IsPointInWindow(window, screen)) return target;
  return nullptr;
}

}  // namespace

// Registering a window again replaces its target. The map does not own the target, which must
// outlive its registration.
void RegisterDragDrop(HWND window, DropTarget* target) { Targets()[window] = target; }

void RevokeDragDrop(HWND window) { Targets().erase(window); }

void QueueDragStep(DragStep step) { Steps().push_back(step); }

bool ClearDragSteps() {
  const bool left_over = !Steps().empty();
  Steps().clear();
  return left_over;
}

DROPEFFECT DoDragDrop(DROPEFFECT allowed, const std::function<void(DROPEFFECT)>& feedback) {
  while (!Steps().empty()) {
    const DragStep step = Steps().front();
    // Taken off before any target or feedback runs, so a step they queue is simply played later.
    Steps().pop_front();
    if (step.kind == DragStep::Cancel) return DROPEFFECT_NONE;
    SetCursorPos(step.screen);
    DropTarget* target = TargetAt(step.screen);
    if (step.kind == DragStep::Drop)
      return target ? target->Drop(step.screen, allowed) & allowed : DROPEFFECT_NONE;
    // The mask keeps a target from answering an effect the source did not allow.
    const DROPEFFECT effect =
        target ? target->DragOver(step.screen, allowed) & allowed : DROPEFFECT_NONE;
    if (feedback) feedback(effect);
  }
  return DROPEFFECT_NONE;
}

void SetCursor(int resource) { shown_cursor = resource; }

int GetCursor() { return shown_cursor; }

}  // namespace ui
