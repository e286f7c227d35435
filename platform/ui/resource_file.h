// Resource files: a library's dialog templates as text, read when the library starts. The
// language is described in docs/ui-resources.md.
#pragma once

#include <string>
#include <string_view>

namespace ui {

// Enters every template of the text, as the library's when one is named; answers empty, or the
// first failure as "line N: why", in which case nothing of the text is entered.
std::string LoadResources(std::string_view text, std::string_view library = {});
// The same for a file; a file that cannot be read is a failure too.
std::string LoadResourceFile(const std::string& path);

// Enters a library's embedded resource text (cmake's zv_embed_resources) the first time it is
// asked for `library`, the name of the library's module state (win/module_state.h). A text that does not load is a fault of the library's build: the program
// stops, naming the library and the line.
void EnterLibraryResources(std::string_view library, std::string_view text);

}  // namespace ui
