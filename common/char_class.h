// Character classes of the system's single-byte text. White space is only blank, tab, carriage
// return and line feed, whatever the process locale says of other bytes.
#pragma once

#include <string>
#include <string_view>

inline bool IsBlankOrTab(char c) { return c == ' ' || c == '\t'; }

inline bool IsWhiteSpace(char c) { return IsBlankOrTab(c) || c == '\r' || c == '\n'; }

// The text without white space at either end.
inline std::string_view TrimWhiteSpace(std::string_view text) {
  while (!text.empty() && IsWhiteSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsWhiteSpace(text.back())) text.remove_suffix(1);
  return text;
}
