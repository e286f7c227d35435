/*
 * Copies attributes and reads their values as numbers through the xml_number functions, converting
 * the stored text afresh on each call.
 */
#include "xmltr/xml/xml_attribute.h"

#include "xmltr/xml/xml_number.h"

CXMLAttribute& CXMLAttribute::operator=(const CXMLAttribute& other) {
  m_strName = other.m_strName;
  m_strValue = other.m_strValue;
  return *this;
}

double CXMLAttribute::GetDouble() const { return ReadXMLDouble(m_strValue); }

std::uint32_t CXMLAttribute::GetUnsigned() const { return ReadXMLUnsigned(m_strValue); }

std::int32_t CXMLAttribute::GetInt() const { return ReadXMLInt(m_strValue); }
