/*
 * Searches and reads the held text from positions that the caller owns. The reading calls choose
 * an end offset and leave the copying to ReadTo, which also advances the position, so offset, line
 * and column move together. An unterminated read still consumes the rest of the text; a refused
 * one leaves out empty and the position unmoved.
 */
#include "xmltr/xml/xml_source.h"

bool CXMLSource::Find(const CXMLPosition& from, std::string_view pattern,
                      CXMLPosition& at) const {
  std::string_view text = Text();
  std::size_t found = from.m_nOffset <= text.size() ? text.find(pattern, from.m_nOffset)
                                                    : std::string_view::npos;
  // A match touching the end of the text is refused: in "ab-->" the pattern "-->" is at 2, and 2 +
  // 3 reaches the length 5.
  if (found == std::string_view::npos || found + pattern.size() >= text.size()) {
    at = CXMLPosition();
    return false;
  }
  at = from;
  at.Advance(text.substr(from.m_nOffset, found - from.m_nOffset));
  return true;
}

bool CXMLSource::ReadChars(CXMLPosition& at, std::uint32_t count, std::string& out) const {
  out.clear();
  // Summed in 64 bits, since offset 10 plus count 0xFFFFFFFF would wrap to 9 in 32 bits and pass.
  if (std::uint64_t{at.m_nOffset} + count >= GetTextLength()) return false;
  return ReadTo(at, at.m_nOffset + count, true, out);
}

bool CXMLSource::ReadUntilText(CXMLPosition& at, std::string_view pattern,
                               std::string& out) const {
  out.clear();
  std::string_view text = Text();
  if (at.m_nOffset >= text.size()) return false;
  std::size_t found = text.find(pattern, at.m_nOffset + 1);
  if (found == std::string_view::npos) return ReadTo(at, text.size(), false, out);
  return ReadTo(at, found + pattern.size(), true, out);
}

bool CXMLSource::ReadUntilChar(CXMLPosition& at, char c, std::string& out) const {
  out.clear();
  std::string_view text = Text();
  if (at.m_nOffset >= text.size()) return false;
  std::size_t found = text.find(c, at.m_nOffset);
  if (found == std::string_view::npos) return ReadTo(at, text.size(), false, out);
  return ReadTo(at, found + 1, true, out);
}

bool CXMLSource::ReadTo(CXMLPosition& at, std::size_t end, bool found, std::string& out) const {
  std::string_view span = Text().substr(at.m_nOffset, end - at.m_nOffset);
  out.assign(span);
  at.Advance(span);
  return found;
}
