// One attribute of an XML element: a name, a value and the link to the element's next attribute.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class CXMLAttribute {
public:
  CXMLAttribute(std::string_view name, std::string_view value) : m_strName(name), m_strValue(value) {}
  CXMLAttribute(const CXMLAttribute&) = delete;
  // Copies name and value; the link stays.
  CXMLAttribute& operator=(const CXMLAttribute& other);

  const std::string& GetName() const { return m_strName; }
  const std::string& GetValue() const { return m_strValue; }
  // The value read as the C runtime's atof, strtoul, atoi and atol read it (0 for text that
  // starts with no digit), with a 32-bit long and a point as the decimal separator.
  double GetDouble() const;
  std::uint32_t GetUnsigned() const;
  std::int32_t GetInt() const;
  std::int32_t GetLong() const { return GetInt(); }

  CXMLAttribute* GetNextAttribute() const { return m_pNextAttribute; }

private:
  friend class CXMLElement;

  std::string m_strName;
  std::string m_strValue;
  CXMLAttribute* m_pNextAttribute = nullptr;
};
