/*
 * Gives the null string an empty text and length 0, from one static string so that the returned
 * reference stays valid.
 */
#include "ole/bstr.h"

namespace ole {

BStr::BStr(const char* text) {
  if (text) text_.emplace(text);
}

std::uint32_t BStr::Length() const noexcept {
  return static_cast<std::uint32_t>(Text().size());
}

const std::string& BStr::Text() const noexcept {
  static const std::string empty;
  return text_ ? *text_ : empty;
}

}  // namespace ole
