// The text a document parses: a copy of the caller's text, read from positions that the reading
// operations move on.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "xmltr/xml/xml_position.h"
#include "xmltr/xml/xml_string.h"

class CXMLSource {
public:
  void Clear() { m_strText.Empty(); }
  bool SetText(std::string_view text) {
    m_strText.Set(text);
    return true;
  }

  std::string_view Text() const { return m_strText; }
  std::uint32_t GetTextLength() const { return static_cast<std::uint32_t>(m_strText.str().size()); }
  // The character at offset, or 0 outside the text.
  char GetChar(std::uint32_t offset) const {
    return offset < GetTextLength() ? m_strText.str()[offset] : '\0';
  }

  // The first occurrence of pattern at or after from that at least one character follows; at is
  // its position. Not found: at becomes the start of the text and the answer is false.
  bool Find(const CXMLPosition& from, std::string_view pattern, CXMLPosition& at) const;
  // count characters from at into out (emptied first), moving at over them; false, with nothing
  // read, unless at least one character follows them.
  bool ReadChars(CXMLPosition& at, std::uint32_t count, std::string& out) const;
  // Characters from at up to and including the first pattern that starts after at; false when
  // the text ends first (out then holds what was read, and at has moved over it).
  bool ReadUntilText(CXMLPosition& at, std::string_view pattern, std::string& out) const;
  // Characters from at up to and including the first c; false when the text ends first.
  bool ReadUntilChar(CXMLPosition& at, char c, std::string& out) const;

private:
  bool ReadTo(CXMLPosition& at, std::size_t end, bool found, std::string& out) const;

  CXMLString m_strText;
};
