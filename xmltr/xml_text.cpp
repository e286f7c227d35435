/*
 * Trims, escapes, decodes and normalises XML text. Escaping and decoding share one table of four
 * entities, so decoding restores what escaping wrote. Trimming returns views into the caller's
 * characters, which must outlive them.
 */
#include "xmltr/xml_text.h"

#include <algorithm>
#include <array>

namespace {

struct Entity {
  char character;
  std::string_view reference;
};

// Each character here must also be in AppendEscaped's search set, and the reverse.
constexpr std::array<Entity, 4> kEntities{{
    {'&', "&amp;"}, {'>', "&gt;"}, {'<', "&lt;"}, {'"', "&quot;"}}};

}  // namespace

std::string_view TrimXMLSpaceLeft(std::string_view text) {
  auto first = std::find_if_not(text.begin(), text.end(), IsXMLSpace);
  return text.substr(static_cast<std::size_t>(first - text.begin()));
}

std::string_view TrimXMLSpace(std::string_view text) {
  text = TrimXMLSpaceLeft(text);
  while (!text.empty() && IsXMLSpace(text.back())) text.remove_suffix(1);
  return text;
}

// Escaping each character on its own gives what replacing "&", ">", "<" and '"' in that order
// over the whole text gives, since no replacement brings in a character replaced later.
void AppendEscaped(std::string& out, std::string_view text) {
  std::size_t from = 0;
  for (std::size_t at; (at = text.find_first_of("&><\"", from)) != std::string_view::npos;
       from = at + 1) {
    out.append(text, from, at - from);
    // The lookup is dereferenced unchecked: a searched character without a table entry would read
    // past the array.
    out.append(std::ranges::find(kEntities, text[at], &Entity::character)->reference);
  }
  out.append(text, from);
}

std::string EscapeXML(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  AppendEscaped(out, text);
  return out;
}

// One pass that never rescans its output: "&amp;lt;" becomes "&lt;", not "<".
std::string DecodeXMLEntities(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t from = 0;
  for (std::size_t at; (at = text.find('&', from)) != std::string_view::npos;) {
    out.append(text, from, at - from);
    auto entity = std::ranges::find_if(kEntities, [&](const Entity& e) {
      return text.substr(at).starts_with(e.reference);
    });
    // An ampersand starting none of the four references stays literal, so "&#65;" passes through
    // unchanged.
    if (entity == kEntities.end()) {
      out.push_back('&');
      from = at + 1;
    } else {
      out.push_back(entity->character);
      from = at + entity->reference.size();
    }
  }
  out.append(text, from);
  return out;
}

std::string NormaliseAttributeValue(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
    char c = value[i];
    // Skipping the LF makes a CR LF pair one space: "a\r\nb" gives "a b", while "\n\r" gives two.
    if (c == '\r' && i + 1 < value.size() && value[i + 1] == '\n') ++i;
    out.push_back(c == '\r' || c == '\n' || c == '\t' ? ' ' : c);
  }
  return out;
}
