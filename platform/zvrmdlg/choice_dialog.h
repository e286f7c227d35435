// The dialog library's windows: each asks for one text, a cube or connection, or a location,
// which a person types into its edit. The edit starts with the choice the library was given
// (zvrmdlg_testing.h), so a dialog answered OK without typing gives that choice.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "win/types.h"

namespace zvrmdlg {

// Runs the dialog of that template name ("zvdsConnectionDialogs" or "zvdsOpenDialog") over
// `parent` (the main window when it is no window); the edit's text on OK, nothing otherwise.
std::optional<std::string> AskChoice(std::string_view name, win::HWND parent,
                                     const std::string& initial);

}  // namespace zvrmdlg
