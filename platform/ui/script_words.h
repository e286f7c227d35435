// Words of one line of the model's small languages (driver steps, resource files): separated by
// blanks; a word with blanks goes in double quotes ("" for a quote inside); "#" outside quotes
// starts a comment.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

// Reads the quoted word that starts at `pos` (on its opening quote) and leaves `pos` after it;
// nothing for a quote left open.
std::optional<std::string> ReadQuotedWord(std::string_view line, std::size_t& pos);

// Empty for a quote left open.
std::optional<std::vector<std::string>> SplitWords(std::string_view line);

// The text without its mnemonic marks: "&Rank by:" reads "Rank by:", "&&" a single "&".
std::string WithoutMnemonic(std::string_view text);

// Whether `name` is the first step of `path`, names joined by "/": the whole path, or followed by
// "/". A name may hold "/" itself, so where several names begin the path the longest is meant.
bool NameBeginsPath(std::string_view path, std::string_view name);

// The whole word read as a decimal number; nothing when any of it is not one.
std::optional<std::int64_t> WordNumber(std::string_view word);

}  // namespace ui
