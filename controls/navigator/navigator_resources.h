// The navigator's dialog, bar and menu templates and its toolbar, kept as resource texts in
// controls/navigator/resources (docs/ui-resources.md) and compiled into the module.
#pragma once

#include <string_view>

namespace zvnavigator {

std::string_view ResourceText();
// Enters the templates once; the navigator dialog does it before its window is made.
void EnterResources();

}  // namespace zvnavigator
