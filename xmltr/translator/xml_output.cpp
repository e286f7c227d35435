/*
 * Builds elements, attributes and text while folding each step's outcome into one sticky failure
 * flag. Child and FindOrAddChild answer null on failure, and the other steps accept that null and
 * record a failure too, so a caller can chain them and ask Failed once; only Reset clears the
 * flag.
 */
#include "xmltr/translator/xml_output.h"

CXMLElement* XMLOutput::Child(CXMLElement* parent, std::string_view name) {
  if (!parent) {
    m_bFailed = true;
    return nullptr;
  }
  CXMLElement* child = parent->AddChildElement(name);
  Check(child != nullptr);
  return child;
}

CXMLElement* XMLOutput::FindOrAddChild(CXMLElement* parent, std::string_view name) {
  CXMLElement* found = parent ? parent->FindChild(name) : nullptr;
  // A null parent also lands in Child, which records the failure.
  return found ? found : Child(parent, name);
}

template <typename Value>
void XMLOutput::AddAttribute(CXMLElement* element, std::string_view name, Value value) {
  // A null element stops at the && and counts as a failed step.
  Check(element && element->AddAttribute(name, value));
}

void XMLOutput::Attribute(CXMLElement* element, std::string_view name, std::string_view value) {
  AddAttribute(element, name, value);
}

void XMLOutput::Attribute(CXMLElement* element, std::string_view name, std::int32_t value) {
  AddAttribute(element, name, value);
}

void XMLOutput::Attribute(CXMLElement* element, std::string_view name, std::uint32_t value) {
  AddAttribute(element, name, value);
}

void XMLOutput::Attribute(CXMLElement* element, std::string_view name, double value) {
  AddAttribute(element, name, value);
}

void XMLOutput::Namespace(CXMLElement* element, std::string_view uri) {
  Check(element && element->AddNamespace(uri));
}

void XMLOutput::Text(CXMLElement* element, std::string_view text) {
  Check(element && element->AddText(text));
}
