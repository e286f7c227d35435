// One step of the driver grammar, taken on the innermost modal window. The same grammar serves
// the C++ tests (ScriptDriver) and a person at zvxl:
//   [Caption] <step>          the step is meant for the window with that caption
//   <step>                    any step of the tables in driver_step.cpp, each with its line of
//                             help (DriverStepHelp lists those a window takes)
// A step the tables do not know goes to the first shown window, at any depth, whose own model
// takes it (a tree's nodes, a line's items: see their DriverStepHelp). Words are split as
// script_words.h says: a word with blanks in double quotes, "" for a quote inside it.
// A control is its id, its label without the mnemonic (a button's own text, or the text of the
// label just before it in tab order), or "Page:id" on a property sheet, whose pages repeat ids;
// an id alone is looked for among the sheet's own controls and those of the page shown. A shown
// control is found before a hidden one of the same name.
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

// One line for each step the window takes, "usage   what it does": the steps of every window,
// the grid's when a grid is shown in it, and those of the models shown in it.
std::vector<std::string> DriverStepHelp(HWND window);

// The control that the driver names by `name` in the window; kNoWindow for none.
HWND FindDriverControl(HWND window, std::string_view name);

}  // namespace ui
