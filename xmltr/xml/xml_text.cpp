/*
 * Trims, escapes, decodes and normalises text byte by byte. Two tables serve both directions:
 * writing looks up a character to get its reference, and decoding matches the references at an
 * ampersand to get the character back. The parser trims values before it decodes them, so white
 * space written as a reference at either end survives the round trip.
 */
#include "xmltr/xml/xml_text.h"

#include <algorithm>
#include <array>

namespace {

struct Entity {
  char character;
  std::string_view reference;
};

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
    // The lookup is dereferenced unchecked, so the search set above must hold only characters that
    // kEntities lists.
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

namespace {

// Covers what IsEdgeCharacter can accept, because AppendEdge dereferences its lookup without a
// check; widening that test needs a new entry here.
constexpr std::array<Entity, 7> kEdgeReferences{{{'\t', "&#9;"},
                                                 {'\n', "&#10;"},
                                                 {'\v', "&#11;"},
                                                 {'\f', "&#12;"},
                                                 {'\r', "&#13;"},
                                                 {' ', "&#32;"},
                                                 {'\'', "&#39;"}}};

bool IsEdgeCharacter(char c, bool quotes) { return IsXMLSpace(c) || (quotes && c == '\''); }

void AppendEdge(std::string& out, std::string_view run) {
  for (char c : run) out.append(std::ranges::find(kEdgeReferences, c, &Entity::character)->reference);
}

// The order of the tables does not matter: the references all end in ";" and none is a prefix of
// another, so at most one can match.
const Entity* EntityAt(std::string_view text) {
  auto starts_here = [&](const Entity& e) { return text.starts_with(e.reference); };
  if (auto found = std::ranges::find_if(kEntities, starts_here); found != kEntities.end())
    return &*found;
  if (auto found = std::ranges::find_if(kEdgeReferences, starts_here); found != kEdgeReferences.end())
    return &*found;
  return nullptr;
}

}  // namespace

// Only the outer runs become references; white space inside stays as it is. " a b " is written as
// "&#32;a b&#32;".
void AppendEscapedKeepingEdges(std::string& out, std::string_view text, bool quotes) {
  auto edge = [quotes](char c) { return IsEdgeCharacter(c, quotes); };
  std::size_t lead = static_cast<std::size_t>(std::ranges::find_if_not(text, edge) - text.begin());
  AppendEdge(out, text.substr(0, lead));
  text.remove_prefix(lead);
  // When the whole text is edge characters, the leading run has taken it all and body is 0, so
  // nothing is written twice.
  std::size_t body = text.size();
  while (body > 0 && edge(text[body - 1])) --body;
  AppendEscaped(out, text.substr(0, body));
  AppendEdge(out, text.substr(body));
}

std::string DecodeXMLEntities(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t from = 0;
  for (std::size_t at; (at = text.find('&', from)) != std::string_view::npos;) {
    out.append(text, from, at - from);
    const Entity* entity = EntityAt(text.substr(at));
    if (!entity) {
      out.push_back('&');
      from = at + 1;
    } else {
      out.push_back(entity->character);
      // Resuming after the whole reference keeps decoded output from being decoded again:
      // "&amp;lt;" gives "&lt;", not "<".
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
    // Skips the line feed of a CR LF pair while c still holds the CR, so the pair yields one
    // blank. Other neighbours are not merged: CR LF followed by a tab gives two.
    if (c == '\r' && i + 1 < value.size() && value[i + 1] == '\n') ++i;
    out.push_back(c == '\r' || c == '\n' || c == '\t' ? ' ' : c);
  }
  return out;
}
