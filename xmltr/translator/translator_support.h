// Small helpers shared by the translator's readers and writers: typed access to the nodes found
// by type code, and attribute reading.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "xmltr/meta/meta_node.h"
#include "xmltr/xml/xml_element.h"
#include "xmltr/xml/xml_number.h"

// The node as its record class, or null when it is not one (a code can be given to any node with
// ModifyType, so the code alone does not prove the class).
template <typename Node>
const Node* NodeAs(const CMetaNode* node) {
  return dynamic_cast<const Node*>(node);
}
template <typename Node>
Node* NodeAs(CMetaNode* node) {
  return dynamic_cast<Node*>(node);
}

// The first child of exactly that type and class, or null.
template <typename Node = CMetaNode>
const Node* ChildOfType(const CMetaNode& node, std::uint64_t code) {
  return NodeAs<Node>(node.GetChildOfType(code, true));
}

inline const std::string* AttributeText(const CXMLElement& element, std::string_view name) {
  const CXMLAttribute* attribute = element.FindAttribute(name);
  return attribute ? &attribute->GetValue() : nullptr;
}

inline bool AttributeIs(const CXMLElement& element, std::string_view name,
                        std::string_view value) {
  const std::string* text = AttributeText(element, name);
  return text && *text == value;
}

// Reads the attribute into out when present; answers whether it was.
inline bool ReadAttribute(const CXMLElement& element, std::string_view name, std::string& out) {
  const std::string* text = AttributeText(element, name);
  if (text) out = *text;
  return text != nullptr;
}
inline bool ReadAttribute(const CXMLElement& element, std::string_view name, std::int32_t& out) {
  const std::string* text = AttributeText(element, name);
  if (text) out = ReadXMLInt(*text);
  return text != nullptr;
}
inline bool ReadAttribute(const CXMLElement& element, std::string_view name, std::uint32_t& out) {
  const std::string* text = AttributeText(element, name);
  if (text) out = ReadXMLUnsigned(*text);
  return text != nullptr;
}
inline bool ReadAttribute(const CXMLElement& element, std::string_view name, double& out) {
  const std::string* text = AttributeText(element, name);
  if (text) out = ReadXMLDouble(*text);
  return text != nullptr;
}

// Children of element named name, in order: for (auto* c = FirstNamed(e, n); c; c = NextNamed(c, n)).
inline CXMLElement* FirstNamed(const CXMLElement* element, std::string_view name) {
  return element ? element->FindChild(name) : nullptr;
}
inline CXMLElement* NextNamed(const CXMLElement* element, std::string_view name) {
  return element->FindNextSibling(name);
}
