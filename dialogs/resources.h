// The dialogs' templates, kept as resource texts in dialogs/resources (docs/ui-resources.md) and
// compiled into the library.
#pragma once

#include <string_view>

namespace dialogs {

// The texts of dialogs/resources/*.ui, joined in name order.
std::string_view ResourceText();
// Enters the templates once; every dialog base does it before its window is made.
void EnterResources();

}  // namespace dialogs
