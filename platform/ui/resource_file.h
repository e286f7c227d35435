// Resource files: a library's dialog templates as text, read when the library starts. The
// language is described in docs/ui-resources.md.
#pragma once

#include <string>
#include <string_view>

namespace ui {

// Enters every template of the text; answers empty, or the first failure as "line N: why", in
// which case nothing of the text is entered.
std::string LoadResources(std::string_view text);
// The same for a file; a file that cannot be read is a failure too.
std::string LoadResourceFile(const std::string& path);

}  // namespace ui
