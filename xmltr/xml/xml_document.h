// An XML document: the tree under its declaration node, the writer's indent format, and the
// record of the first parse error.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "xmltr/xml/xml_element.h"
#include "xmltr/xml/xml_position.h"

class CXMLSource;

class CXMLDocument {
public:
  // The root is the declaration <?xml version="1.0" standalone="yes"?>; null when it could not
  // be made.
  CXMLDocument();
  ~CXMLDocument();
  CXMLDocument(const CXMLDocument&) = delete;
  CXMLDocument& operator=(const CXMLDocument&) = delete;

  // Clears the error record and deletes the tree with every top-level node.
  void Reset();
  CXMLElement* GetRoot() const { return m_pXML; }

  void GetIndentFormat(bool& on, std::int32_t& indent, std::int32_t& step) const;
  void SetIndentFormat(bool on, std::int32_t indent, std::int32_t step);
  // 0x08: text is folded into the value of its element.
  std::uint32_t GetOptions() const { return m_nOptions; }

  // Parses the text from its "<?xml" on into the tree under the root. False on error, with the
  // first error recorded; the root keeps the nodes completed before it.
  bool Parse(const CXMLSource& source);
  // Records the error unless one is recorded already: the first error wins.
  void SetError(const CXMLElement& node, std::string_view message);

  // A new element without parent at the end of the top-level chain; null for an empty name.
  CXMLElement* AddTopLevelElement(std::string_view name);
  // The root and every top-level node after it.
  void Write(std::string& out) const;

  bool HasError() const { return m_bError; }
  const std::string& GetErrorText() const { return m_strErrorText; }
  // The failing node's tag, at most 1023 characters.
  const std::string& GetErrorTag() const { return m_strErrorTag; }
  // Where the failing node's markup began, and how far it had read.
  const CXMLPosition& GetErrorStart() const { return m_posErrorStart; }
  const CXMLPosition& GetErrorPosition() const { return m_posError; }

private:
  void ClearError();
  void RecordError(std::string_view message);
  bool MakeRoot();

  CXMLElement* m_pXML = nullptr;
  bool m_bIndent = true;
  std::int32_t m_nIndent = 0;
  std::int32_t m_nIndentStep = 2;
  std::uint32_t m_nOptions = 0x08;
  bool m_bError = false;
  CXMLPosition m_posErrorStart;
  CXMLPosition m_posError;
  std::string m_strErrorTag;
  std::string m_strErrorText;
};
