// The XML library's byte string: the operations its callers rely on (a Find answering -1, GetAt
// answering 0 outside the text, clamped Left/Right/Mid) over a std::string. Bytes, no encoding.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class CXMLString {
public:
  CXMLString() = default;
  CXMLString(std::string_view text) : m_str(text) {}  // NOLINT: converts like the text it holds
  explicit CXMLString(char c) : m_str(1, c) {}

  void Set(std::string_view text) { m_str.assign(text); }
  void Append(std::string_view text) { m_str.append(text); }
  void AppendChar(char c) { m_str.push_back(c); }
  void Assign(const CXMLString& other) { m_str = other.m_str; }
  // Frees the buffer as well.
  void Empty() { std::string().swap(m_str); }

  std::int32_t GetLength() const { return static_cast<std::int32_t>(m_str.size()); }
  bool IsEmpty() const { return m_str.empty(); }
  // The character at index, or 0 outside the text.
  char GetAt(std::int32_t index) const;

  // n is clamped to 0 .. length.
  CXMLString Left(std::int32_t n) const;
  CXMLString Right(std::int32_t n) const;
  // count characters from start; a start outside the text counts as 0, a negative count means to
  // the end, a count past the end stops there.
  CXMLString Mid(std::int32_t start, std::int32_t count = -1) const;

  // Remove the leading or trailing white space of the "C" locale (blank, \t \n \v \f \r).
  void TrimLeft();
  void TrimRight();

  // Index of the first occurrence, or -1.
  std::int32_t Find(char c) const;
  std::int32_t Find(std::string_view text) const;
  std::int32_t FindOneOf(std::string_view set) const;
  // Every occurrence, scanning on after each inserted replacement, so a replacement that holds
  // the pattern is not replaced again. An empty pattern replaces nothing.
  void Replace(std::string_view pattern, std::string_view replacement);

  const char* c_str() const { return m_str.c_str(); }
  const std::string& str() const { return m_str; }
  operator std::string_view() const { return m_str; }  // NOLINT: read wherever a text is read

  friend bool operator==(const CXMLString& a, std::string_view b) { return a.m_str == b; }

private:
  std::string m_str;
};
