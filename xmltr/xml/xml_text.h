// Text rules of the XML library: white space, escaping, entity decoding and the normalisation of
// attribute values. All byte for byte, in the system's single-byte character set.
#pragma once

#include <string>
#include <string_view>

// White space of the "C" locale's isspace, whatever the process locale.
constexpr bool IsXMLSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// White space that separates a tag's name from its attributes: blank, tab, CR, LF.
constexpr bool IsMarkupSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view TrimXMLSpace(std::string_view text);
std::string_view TrimXMLSpaceLeft(std::string_view text);

// "&" "&amp;", ">" "&gt;", "<" "&lt;", '"' "&quot;"; the apostrophe stays.
void AppendEscaped(std::string& out, std::string_view text);
std::string EscapeXML(std::string_view text);

// As AppendEscaped, and each character of the leading and trailing runs that the parser trims
// (white space, and with quotes the apostrophe it strips from attribute values) as a decimal
// character reference, so that the text reads back whole.
void AppendEscapedKeepingEdges(std::string& out, std::string_view text, bool quotes);

// The four entities above back to their characters in one left-to-right pass, and the character
// references AppendEscapedKeepingEdges writes; every other "&" sequence stays as written.
std::string DecodeXMLEntities(std::string_view text);

// CR LF and lone CR, LF and tab each become one blank.
std::string NormaliseAttributeValue(std::string_view value);
