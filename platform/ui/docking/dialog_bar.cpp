/*
 * Builds a bar window sized from a dialog template, then creates the template's controls inside
 * it.
 */
#include "ui/docking/dialog_bar.h"

#include "ui/metrics.h"
#include "ui/resources.h"

namespace ui {

bool CDialogBar::Create(CWnd* parent, int template_id, int id) {
  const DialogTemplate* dialog = FindDialogTemplate(template_id);
  if (!parent || !dialog) return false;
  // The template measures in dialog units; the bar and its controls go through the same mapping,
  // which keeps their proportions.
  const RECT size = MapDialogRect(dialog->rect);
  if (!CreateEx({0,
                 kDialogBarClass,
                 dialog->caption,
                 WS_CHILD | WS_VISIBLE,
                 {0, 0, size.Width(), size.Height()},
                 parent->m_hWnd,
                 id}))
    return false;
  // The controls come after the bar because m_hWnd is their parent.
  for (const ControlTemplate& control : dialog->controls)
    CreateWindowEx({0, control.class_name, control.text, control.style | WS_CHILD,
                    MapDialogRect(control.rect), m_hWnd, control.id});
  return true;
}

}  // namespace ui
