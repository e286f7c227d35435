// Element building for the document writers: every step tolerates a parent that could not be
// made and remembers the first failure, so a writer runs its steps straight through and gives up
// once, at the end, instead of checking every element and attribute.
#pragma once

#include <cstdint>
#include <string_view>

#include "xmltr/xml/xml_element.h"

class XMLOutput {
public:
  void Reset() { m_bFailed = false; }
  bool Failed() const { return m_bFailed; }

  // A new child element of that name; null when parent is null or the element cannot be made.
  CXMLElement* Child(CXMLElement* parent, std::string_view name);
  // The first child of that name, made when there is none.
  CXMLElement* FindOrAddChild(CXMLElement* parent, std::string_view name);

  void Attribute(CXMLElement* element, std::string_view name, std::string_view value);
  void Attribute(CXMLElement* element, std::string_view name, std::int32_t value);
  void Attribute(CXMLElement* element, std::string_view name, std::uint32_t value);
  void Attribute(CXMLElement* element, std::string_view name, double value);
  void Namespace(CXMLElement* element, std::string_view uri);
  void Text(CXMLElement* element, std::string_view text);

private:
  template <typename Value>
  void AddAttribute(CXMLElement* element, std::string_view name, Value value);
  void Check(bool done) { m_bFailed = m_bFailed || !done; }

  bool m_bFailed = false;
};
