// An element's attributes and children as plain texts, so tests compare them in one expectation.
#pragma once

#include <string>
#include <vector>

#include "xmltr/xml/xml_element.h"

namespace xmltest {

// "name=value" for each attribute, in order.
inline std::vector<std::string> Attributes(const CXMLElement& element) {
  std::vector<std::string> texts;
  for (CXMLAttribute* a = element.GetFirstAttribute(); a; a = a->GetNextAttribute())
    texts.push_back(a->GetName() + "=" + a->GetValue());
  return texts;
}

// The tags of the element's children, in order.
inline std::vector<std::string> ChildTags(const CXMLElement& element) {
  std::vector<std::string> tags;
  for (CXMLElement* child = element.GetFirstChild(); child; child = child->GetNextSibling())
    tags.push_back(child->GetTag().str());
  return tags;
}

}  // namespace xmltest
