// Message boxes as windows of the model: a caption, the text as a label (IDC_STATIC) and the
// buttons of the style's set under their answer ids, the default one a default push button.
// Loading the model makes the modal service show its message boxes this way.
#pragma once

#include <cstdint>

#include "win/modal.h"

namespace ui {

// Runs the box modally and answers the id of the button pressed. Escape answers IDCANCEL when
// the box has a Cancel button, IDOK when OK is its only button, and does nothing otherwise.
std::int32_t RunMessageBox(const win::ModalRequest& request);

}  // namespace ui
