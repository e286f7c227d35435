// The shell's folder browser on the window model: the caller's title, an edit (14148) holding the
// folder, starting at the given one, and OK and Cancel. A person types or pastes the folder; OK
// accepts only a folder that exists.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "ui/types.h"

namespace ui {

inline constexpr int kFolderEdit = 14148;

// The chosen folder as an absolute path, or nothing when the browser was cancelled.
std::optional<std::string> BrowseForFolder(HWND owner, std::string_view title,
                                           std::string_view start);

}  // namespace ui
