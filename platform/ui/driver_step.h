// One step of the driver grammar, taken on the innermost modal window. The same grammar serves
// the C++ tests (ScriptDriver) and a person at zvxl:
//   [Caption] <step>          the step is meant for the window with that caption
//   expect <control> "value"  the control shows the value: its text; "on", "off" or "mixed" for a
//                             check box; the selected item of a list or list view (of a list
//                             of multiple selection: every selected item, "A | B"); the selected
//                             path of a tree; the position of a scroll bar
//   click <control>           type <control> "text"       paste <control> "text"
//   click <toolbar> <id>      the toolbar's button of that command id
//   scroll <bar> up|down|pageup|pagedown|top|bottom|<position>   (a position drags the thumb)
//   select <control> "item"   (a list's or list view's item, a tree's path "A/B/C", a tab; in a
//                             list of multiple selection it toggles the item, as a click does)
//   expand <control> "path"   check <control> on|off      check <list> "item" on|off
//   tab
//   menu "File/Place In/New worksheet"   an item of the window's menu bar, by its path of texts
//   page "name"               a property sheet's page, by its tab
//   key Enter|Esc|Tab|Space|F1   wait <ms>   ok   cancel   yes   no
//   cell R C   dblclick R C   select R1 C1 R2 C2   a person's click, double click or Shift-click
//                             selection on the window's grid, at its cells counted from 0
//   drag <source...> to <target...>   a drag from a window that keeps its model in its own
//                             object to the point the target's words name in another
// Any other step goes to the first shown window, at any depth, whose own model takes it:
//   tree ID expand PATH   tree ID select PATH   a click on the expand button or the label of the
//                             node of the tree control ID, the way to it opened by clicks on its
//                             ancestors' buttons; PATH the node texts below the root joined by "/"
//   drag tree ID PATH to R C ZONE   a press on the node held until its drag starts, dropped
//                             on the navigator's grid cell R C (as `cell` counts) where the
//                             cursor lies in the grid view's drop zone ZONE (0 to 8) for the
//                             region the cell is in
//   line open N               resting on the dimension line's item N (from 1) till its flyout opens
//   line choose N ROW         a click on the row of that text in item N's flyout (opened first)
// A control is its id, its label without the mnemonic (a button's own text, or the text of the
// label just before it in tab order), or "Page:id" on a property sheet, whose pages repeat ids;
// an id alone is looked for among the sheet's own controls and those of the page shown.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ui/types.h"

namespace ui {

// Answers empty when the step was taken, else why it failed (nothing was done then).
std::string RunDriverStep(HWND window, const std::vector<std::string>& words);

// Splits "[Caption] rest" into the caption and the rest's words; the caption is empty when the
// line names no window. False for a line that does not split (an open quote or bracket).
bool ParseDriverLine(std::string_view line, std::string& caption, std::vector<std::string>& words);

// The control that the driver names by `name` in the window; kNoWindow for none.
HWND FindDriverControl(HWND window, std::string_view name);

}  // namespace ui
