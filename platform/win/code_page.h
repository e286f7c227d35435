// The system's character set is Windows-1252 everywhere inside; UTF-8 is met only at the edges
// (cube files, a terminal, exported files). The conversions between the two live here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace win {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// The code point of a Windows-1252 byte; kReplacementCharacter for the five bytes Windows-1252
// leaves undefined.
char32_t Windows1252CodePoint(std::uint8_t byte);

// Appends the code point (below U+10000) in UTF-8.
void AppendUtf8(std::string& out, char32_t code_point);

// Characters that Windows-1252 lacks, and malformed UTF-8 sequences, become '?'.
std::string Utf8ToWindows1252(std::string_view utf8);

// The same conversion where nothing may be lost: nothing when the text holds a character that
// Windows-1252 lacks or a malformed sequence.
std::optional<std::string> ExactWindows1252(std::string_view utf8);

// Whether the text is well-formed UTF-8: no cut sequence, stray continuation byte, overlong form,
// surrogate or value beyond U+10FFFF.
bool IsValidUtf8(std::string_view text);

// The five bytes Windows-1252 leaves undefined become U+FFFD.
std::string Windows1252ToUtf8(std::string_view text);

// The lower-case form of a Windows-1252 byte: the letters of every script the set holds fold
// (Ö as ö, Š as š), not only ASCII's.
char LowerWindows1252(char c);

// Whether the texts are equal without regard to case, as a person names a category.
bool SameTextIgnoringCase(std::string_view a, std::string_view b);

}  // namespace win
