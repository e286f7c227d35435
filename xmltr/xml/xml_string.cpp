/*
 * Index-based operations over a std::string, in which out-of-range arguments are clamped or
 * defaulted instead of throwing. Searches share one conversion from npos to -1; cuts return new
 * strings, while trimming and replacing change the object in place.
 */
#include "xmltr/xml/xml_string.h"

#include <algorithm>

#include "xmltr/xml/xml_text.h"

namespace {

std::int32_t IndexOrNone(std::size_t index) {
  return index == std::string::npos ? -1 : static_cast<std::int32_t>(index);
}

}  // namespace

char CXMLString::GetAt(std::int32_t index) const {
  return index >= 0 && index < GetLength() ? m_str[static_cast<std::size_t>(index)] : '\0';
}

CXMLString CXMLString::Left(std::int32_t n) const {
  return CXMLString(std::string_view(m_str).substr(0, std::clamp(n, 0, GetLength())));
}

CXMLString CXMLString::Right(std::int32_t n) const {
  std::size_t count = static_cast<std::size_t>(std::clamp(n, 0, GetLength()));
  return CXMLString(std::string_view(m_str).substr(m_str.size() - count));
}

CXMLString CXMLString::Mid(std::int32_t start, std::int32_t count) const {
  // Offset 0 is valid for substr even on an empty text, so this also covers that case; Mid(9, 2)
  // of "abc" gives "ab".
  if (start < 0 || start >= GetLength()) start = 0;
  std::size_t length = count < 0 ? std::string::npos : static_cast<std::size_t>(count);
  return CXMLString(std::string_view(m_str).substr(static_cast<std::size_t>(start), length));
}

void CXMLString::TrimLeft() {
  m_str.erase(0, m_str.size() - TrimXMLSpaceLeft(m_str).size());
}

void CXMLString::TrimRight() {
  while (!m_str.empty() && IsXMLSpace(m_str.back())) m_str.pop_back();
}

std::int32_t CXMLString::Find(char c) const { return IndexOrNone(m_str.find(c)); }

std::int32_t CXMLString::Find(std::string_view text) const {
  return IndexOrNone(m_str.find(text));
}

std::int32_t CXMLString::FindOneOf(std::string_view set) const {
  return IndexOrNone(m_str.find_first_of(set));
}

void CXMLString::Replace(std::string_view pattern, std::string_view replacement) {
  // An empty pattern would match at from without moving it, and the loop below would never end.
  if (pattern.empty() || m_str.find(pattern) == std::string::npos) return;
  std::string result;
  result.reserve(m_str.size());
  std::size_t from = 0;
  for (std::size_t at; (at = m_str.find(pattern, from)) != std::string::npos;
       from = at + pattern.size()) {
    // Matches do not overlap: replacing "aa" by "b" in "aaa" gives "ba". m_str stays untouched
    // until the final swap, so pattern and replacement may be views into it.
    result.append(m_str, from, at - from);
    result.append(replacement);
  }
  result.append(m_str, from);
  m_str.swap(result);
}
