// Words of one line of the model's small languages (driver steps, resource files): separated by
// blanks; a word with blanks goes in double quotes ("" for a quote inside); "#" outside quotes
// starts a comment.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

// Empty for a quote left open.
std::optional<std::vector<std::string>> SplitWords(std::string_view line);

// The text without its mnemonic marks: "&Rank by:" reads "Rank by:", "&&" a single "&".
std::string WithoutMnemonic(std::string_view text);

}  // namespace ui
