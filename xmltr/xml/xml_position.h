// A place in the text being parsed: offset from 0, column and line from 1.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string_view>

struct CXMLPosition {
  std::uint32_t m_nOffset = 0;
  std::int32_t m_nColumn = 1;
  std::int32_t m_nLine = 1;

  // Moves over the characters of span, which start at this position; a line feed starts a new
  // line at column 1.
  void Advance(std::string_view span) {
    m_nOffset += static_cast<std::uint32_t>(span.size());
    std::size_t last_feed = span.rfind('\n');
    if (last_feed == std::string_view::npos) {
      m_nColumn += static_cast<std::int32_t>(span.size());
      return;
    }
    m_nLine += static_cast<std::int32_t>(std::count(span.begin(), span.end(), '\n'));
    m_nColumn = 1 + static_cast<std::int32_t>(span.size() - last_feed - 1);
  }

  friend bool operator==(const CXMLPosition&, const CXMLPosition&) = default;
};
