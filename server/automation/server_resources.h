// The server program's dialog templates, kept as resource texts in server/resources
// (docs/ui-resources.md) and compiled into the program.
#pragma once

#include <string_view>

namespace server {

// The texts of server/resources/*.ui, joined in name order.
std::string_view ResourceText();
// Enters the templates once, before the server's first window of its own.
void EnterResources();

}  // namespace server
