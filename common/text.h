// Plain text helpers over the system's single-byte text.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

// Replaces every occurrence of `old_text`, left to right; inserted text is not scanned again.
// Answers the count; an empty `old_text` replaces nothing.
std::int32_t Replace(std::string& text, std::string_view old_text, std::string_view new_text);

// Empties `pieces` and splits the first `length` bytes of the text (or up to a zero byte) at the
// separator. Empty pieces between separators are kept; an empty piece at the end is not.
// Answers the count.
std::int32_t ChopIntoStrings(const char* text, std::int32_t length, char separator,
                             std::vector<std::string>& pieces);

// Appends the index of every character of the text that equals `symbol`, a one-character text.
void GetSymbolPositions(std::string_view text, std::string_view symbol,
                        std::vector<std::int32_t>& positions);

// The first of base, base1, base2... that no name equals exactly ("Str" when base is null or
// empty).
std::string GenerateUniqueString(const std::vector<std::string>& names, const char* base);

// A format string of the string tables filled in: each "%s", "%d" or "%ld" takes the next
// argument, which is copied literally (never read as a format); "%%" gives "%". A placeholder
// left without an argument stays as written.
std::string FormatLiteral(std::string_view format, std::initializer_list<std::string_view> args);
