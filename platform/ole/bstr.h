// An automation string. Null and empty are different values: a method may answer a null string
// and its caller can tell it from "". The text is single-byte (Windows-1252), never UTF-8.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>

namespace ole {

class BStr {
public:
  BStr() noexcept = default;  // the null string
  BStr(const char* text);     // a null pointer gives the null string
  BStr(std::string text) : text_(std::move(text)) {}

  bool IsNull() const noexcept { return !text_.has_value(); }
  std::uint32_t Length() const noexcept;
  // "" for the null string.
  const std::string& Text() const noexcept;

  // Null equals only null and orders before every text, "" included; texts compare by byte.
  friend bool operator==(const BStr&, const BStr&) = default;
  friend std::strong_ordering operator<=>(const BStr&, const BStr&) = default;

private:
  std::optional<std::string> text_;
};

}  // namespace ole
