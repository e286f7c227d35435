// A text that most cells lack or share (a formula, a number format, a comment), held apart so
// that it costs a cell one pointer: a sheet holds its cells by the hundred thousand. Copies share
// the text, so a format set on a whole range is stored once.
#pragma once

#include <atomic>
#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>

namespace excel {

class CellText {
public:
  CellText() = default;
  CellText(std::string text);  // NOLINT: a text converts where a cell's text is set
  CellText(const char* text) : CellText(std::string(text)) {}
  CellText(const CellText& other) noexcept;
  CellText(CellText&& other) noexcept : shared_(std::exchange(other.shared_, nullptr)) {}
  CellText& operator=(CellText other) noexcept;
  ~CellText();

  // "" when there is none.
  const std::string& str() const;
  operator const std::string&() const { return str(); }  // NOLINT: read as a string
  operator std::string_view() const { return str(); }    // NOLINT
  bool empty() const { return shared_ == nullptr; }
  std::size_t size() const { return str().size(); }
  void clear() { *this = CellText(); }

  friend bool operator==(const CellText& text, std::string_view other) {
    return std::string_view(text.str()) == other;
  }
  friend std::ostream& operator<<(std::ostream& out, const CellText& text) {
    return out << text.str();
  }

private:
  struct Shared {
    std::atomic<std::size_t> owners{1};
    std::string text;
  };
  Shared* shared_ = nullptr;  // null for the empty text
};

}  // namespace excel
