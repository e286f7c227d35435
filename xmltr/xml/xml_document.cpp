/*
 * Owns a chain of parentless nodes, linked through m_pNextSibling, whose head is the root that
 * Parse fills. Writing visits the chain in order, and each node fetches the indent format from
 * here. Nodes report failures through SetError, which keeps the first one until Parse or Reset
 * clears the record.
 */
#include "xmltr/xml/xml_document.h"

#include <new>

#include "xmltr/xml/xml_source.h"

namespace {

constexpr std::size_t kMaxErrorTag = 1023;

}  // namespace

CXMLDocument::CXMLDocument() {
  // When allocation fails the document stays without a root, and Parse tries again to make one.
  if (!MakeRoot()) return;
  m_pXML->SetTag("xml");
  m_pXML->AddAttribute("version", "1.0");
  m_pXML->AddAttribute("standalone", "yes");
}

CXMLDocument::~CXMLDocument() { Reset(); }

bool CXMLDocument::MakeRoot() {
  m_pXML = CXMLElement::CreateElement(nullptr, kXMLDeclaration, this);
  // The mark makes CXMLElement::AppendChild refuse the node, which would otherwise get a second
  // owner.
  if (m_pXML) m_pXML->m_bTopLevel = true;
  return m_pXML != nullptr;
}

void CXMLDocument::Reset() {
  ClearError();
  while (m_pXML) {
    // Read before the delete, which takes the link with it. A top-level node has no parent, so its
    // destructor unlinks nothing.
    CXMLElement* next = m_pXML->m_pNextSibling;
    delete m_pXML;
    m_pXML = next;
  }
}

void CXMLDocument::GetIndentFormat(bool& on, std::int32_t& indent, std::int32_t& step) const {
  on = m_bIndent;
  indent = m_nIndent;
  step = m_nIndentStep;
}

void CXMLDocument::SetIndentFormat(bool on, std::int32_t indent, std::int32_t step) {
  m_bIndent = on;
  m_nIndent = indent;
  m_nIndentStep = step;
}

bool CXMLDocument::Parse(const CXMLSource& source) {
  ClearError();
  // After Reset there is no root; the one made here is a bare declaration node without the
  // constructor's attributes.
  if (!m_pXML && !MakeRoot()) {
    RecordError("Can't allocate memory.");
    return false;
  }
  CXMLPosition declaration;
  if (!source.Find(CXMLPosition(), "<?xml", declaration)) {
    RecordError("Can't find beginning-of-XML tag (<?xml).");
    return false;
  }
  CXMLPosition end;
  // Only the presence of the end matters here: the root parses again from the declaration's start.
  if (!source.Find(declaration, "?>", end)) {
    RecordError("Can't find the end of the end of the beginning-of-XML tag (?>).");
    return false;
  }
  return m_pXML->Parse(declaration, source);
}

void CXMLDocument::ClearError() {
  m_bError = false;
  m_posErrorStart = m_posError = CXMLPosition();
  m_strErrorTag.clear();
  m_strErrorText.clear();
}

void CXMLDocument::RecordError(std::string_view message) {
  m_bError = true;
  m_strErrorText.assign(message);
}

void CXMLDocument::SetError(const CXMLElement& node, std::string_view message) {
  if (m_bError) return;
  RecordError(message);
  m_strErrorTag.assign(std::string_view(node.GetTag()).substr(0, kMaxErrorTag));
  m_posErrorStart = node.GetStartPosition();
  m_posError = node.GetPosition();
}

CXMLElement* CXMLDocument::AddTopLevelElement(std::string_view name) {
  if (name.empty()) return nullptr;
  CXMLElement* element = CXMLElement::CreateElement(nullptr, kXMLElement, this);
  if (!element) return nullptr;
  try {
    element->SetTag(name);
  } catch (const std::bad_alloc&) {
    delete element;
    return nullptr;
  }
  element->m_bTopLevel = true;
  // On an empty chain, as after Reset, the new element itself becomes the root.
  if (!m_pXML) return m_pXML = element;
  CXMLElement* last = m_pXML;
  while (last->m_pNextSibling) last = last->m_pNextSibling;
  last->m_pNextSibling = element;
  return element;
}

void CXMLDocument::Write(std::string& out) const {
  for (const CXMLElement* node = m_pXML; node; node = node->m_pNextSibling) node->Write(out);
}
