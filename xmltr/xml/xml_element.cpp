/*
 * Builds, searches and writes the node tree. Children form a doubly linked list and attributes a
 * singly linked one, each with a pointer to its last entry so that appending needs no walk.
 * LinkLast and Unlink keep the child links consistent, and the destructor uses Unlink, so deleting
 * a child is enough to remove it. Text is escaped when it is added and written as stored, while
 * attribute values are stored unescaped and escaped on writing. Write takes the indent format from
 * the document and passes it down the recursion.
 */
#include "xmltr/xml/xml_element.h"

#include <new>
#include <string>

#include "xmltr/xml/xml_allocation.h"
#include "xmltr/xml/xml_document.h"
#include "xmltr/xml/xml_number.h"
#include "xmltr/xml/xml_text.h"

// One object is shared by a whole Write call. Each element adds the step on entry and takes it off
// on exit, so siblings start at the same column.
struct CXMLElement::Indent {
  bool on = false;
  std::int32_t current = 0;
  std::int32_t step = 0;

  void Break(std::string& out) const {
    if (!on) return;
    out.append("\r\n");
    // A negative indent counts as zero; cast to size_t it would ask for a huge run of blanks.
    out.append(static_cast<std::size_t>(current > 0 ? current : 0), ' ');
  }
};

CXMLElement* CXMLElement::CreateElement(CXMLElement* parent, std::int32_t kind,
                                        CXMLDocument* document) {
  if (XMLAllocationFails()) return nullptr;
  CXMLElement* element = new (std::nothrow) CXMLElement(kind);
  if (!element) return nullptr;
  // A given document wins over the parent's; with neither, the node has no document and is written
  // without indentation.
  element->m_pDocument = document || !parent ? document : parent->m_pDocument;
  if (parent) parent->LinkLast(element);
  return element;
}

CXMLElement::~CXMLElement() {
  // Must come before the members go, as the parent and siblings still point here. Nodes without a
  // parent skip it.
  if (m_pParent) m_pParent->Unlink(this);
  Clear();
}

void CXMLElement::SetType(std::int32_t kind) {
  m_nNodeType = kind >= kXMLNone && kind <= kXMLMarkup ? kind : kXMLNone;
}

void CXMLElement::Clear() {
  m_bClosed = false;
  CXMLElement* child = m_pChildren;
  // The lists are detached before anything is deleted, so the node never points at freed children.
  m_pChildren = m_pLastChild = nullptr;
  while (child) {
    CXMLElement* next = child->m_pNextSibling;
    // With the parent cleared, the child's destructor skips Unlink, which would write to the list
    // being torn down.
    child->m_pParent = nullptr;  // already unlinked
    delete child;
    child = next;
  }
  CXMLAttribute* attribute = m_pAttributes;
  m_pAttributes = m_pLastAttribute = nullptr;
  while (attribute) {
    CXMLAttribute* next = attribute->m_pNextAttribute;
    delete attribute;
    attribute = next;
  }
  m_strValue.Empty();
  m_strTag.Empty();
}

void CXMLElement::LinkLast(CXMLElement* child) {
  child->m_pParent = this;
  child->m_pPrevSibling = m_pLastChild;
  child->m_pNextSibling = nullptr;
  (m_pLastChild ? m_pLastChild->m_pNextSibling : m_pChildren) = child;
  m_pLastChild = child;
}

// A missing neighbour means the child is at that end of the list, so the parent's first or last
// pointer is moved instead. For an only child both become null.
void CXMLElement::Unlink(CXMLElement* child) {
  (child->m_pPrevSibling ? child->m_pPrevSibling->m_pNextSibling : m_pChildren) =
      child->m_pNextSibling;
  (child->m_pNextSibling ? child->m_pNextSibling->m_pPrevSibling : m_pLastChild) =
      child->m_pPrevSibling;
  child->m_pParent = child->m_pPrevSibling = child->m_pNextSibling = nullptr;
}

CXMLElement* CXMLElement::AddChildElement(std::string_view name) {
  if (name.empty()) return nullptr;
  CXMLElement* child = CreateElement(this, kXMLElement, m_pDocument);
  if (!child) return nullptr;
  try {
    child->SetTag(name);
  } catch (const std::bad_alloc&) {
    // The child is already linked, and its destructor takes it out again, which leaves the tree as
    // it was.
    delete child;
    return nullptr;
  }
  return child;
}

bool CXMLElement::AddText(std::string_view text) {
  CXMLElement* child = CreateElement(this, kXMLText, m_pDocument);
  if (!child) return false;
  try {
    std::string escaped;
    // Escaped here because WriteNode puts a text node's value out unchanged.
    AppendEscapedKeepingEdges(escaped, text, false);
    child->SetValue(escaped);
  } catch (const std::bad_alloc&) {
    delete child;
    return false;
  }
  return true;
}

bool CXMLElement::AddAttribute(std::string_view name, std::string_view value) {
  try {
    std::string normalised = NormaliseAttributeValue(value);
    // The length is checked after normalising: on a parentless node "1" is refused, "1.0" and "-"
    // pass. Nodes with a parent take any version.
    if (!m_pParent && name == "version" && normalised.size() < 2 && normalised != "-")
      return false;
    return AppendAttribute(name, std::move(normalised));
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool CXMLElement::AddAttribute(std::string_view name, std::int32_t value) {
  // The temporary string lives until the call returns, so the view into it stays valid.
  return AddAttribute(name, std::string_view(std::to_string(value)));
}

bool CXMLElement::AddAttribute(std::string_view name, std::uint32_t value) {
  return AddAttribute(name, std::string_view(std::to_string(value)));
}

bool CXMLElement::AddAttribute(std::string_view name, double value) {
  return AddAttribute(name, std::string_view(FormatXMLDouble(value)));
}

bool CXMLElement::AppendAttribute(std::string_view name, std::string value) {
  if (XMLAllocationFails()) return false;
  // May throw bad_alloc, which AddAttribute catches; the list is changed only afterwards.
  // Duplicate names are not checked, and FindAttribute answers the first.
  auto* attribute = new CXMLAttribute(name, value);
  (m_pLastAttribute ? m_pLastAttribute->m_pNextAttribute : m_pAttributes) = attribute;
  m_pLastAttribute = attribute;
  return true;
}

bool CXMLElement::AddNamespace(std::string_view text) {
  if (XMLAllocationFails()) return false;
  try {
    auto* attribute = new CXMLAttribute("xmlns", NormaliseAttributeValue(text));
    attribute->m_pNextAttribute = m_pAttributes;
    m_pAttributes = attribute;
    // The new attribute is also the last one when the list was empty; without this the next append
    // would overwrite the head and lose it.
    if (!m_pLastAttribute) m_pLastAttribute = attribute;
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

void CXMLElement::AppendChild(CXMLElement* element) {
  // Linking a top-level node here would overwrite its sibling link and cut the document's chain.
  if (!element || element->m_pParent == this || element->m_bTopLevel) return;
  // The walk starts at this node, so it refuses the node itself as well as its ancestors; either
  // would close a cycle in the tree.
  for (const CXMLElement* ancestor = this; ancestor; ancestor = ancestor->m_pParent)
    if (ancestor == element) return;
  // Unlink needs the old sibling links, which LinkLast overwrites, so the order matters.
  if (element->m_pParent) element->m_pParent->Unlink(element);
  element->SetSubtreeDocument(m_pDocument);
  LinkLast(element);
}

// Every node holds its own document pointer, so a moved subtree has to be updated down to its
// leaves.
void CXMLElement::SetSubtreeDocument(CXMLDocument* document) {
  m_pDocument = document;
  for (CXMLElement* child = m_pChildren; child; child = child->m_pNextSibling)
    child->SetSubtreeDocument(document);
}

void CXMLElement::RemoveChild(CXMLElement* element) {
  if (element && element->m_pParent == this) delete element;  // unlinks itself
}

CXMLAttribute* CXMLElement::FindAttribute(std::string_view name) const {
  for (CXMLAttribute* attribute = m_pAttributes; attribute;
       attribute = attribute->m_pNextAttribute)
    if (attribute->m_strName == name) return attribute;
  return nullptr;
}

CXMLElement* CXMLElement::FirstChildNamed(std::string_view name) const {
  for (CXMLElement* child = m_pChildren; child; child = child->m_pNextSibling)
    if (child->m_strTag == name) return child;
  return nullptr;
}

// For "a.b" the first pass finds "a" and drops "a." from the path, and the second looks for "b"
// under it. There is no backtracking: if the first "a" has no "b" the answer is null, even when a
// later "a" has one.
CXMLElement* CXMLElement::FindChild(std::string_view path) const {
  const CXMLElement* element = this;
  for (;;) {
    std::size_t dot = path.find('.');
    CXMLElement* child = element->FirstChildNamed(path.substr(0, dot));
    if (!child || dot == std::string_view::npos) return child;
    element = child;
    path.remove_prefix(dot + 1);
  }
}

CXMLElement* CXMLElement::FindNextSibling(std::string_view name) const {
  for (CXMLElement* next = m_pNextSibling; next; next = next->m_pNextSibling)
    if (next->m_strTag == name) return next;
  return nullptr;
}

CXMLElement* CXMLElement::FindAncestor(std::string_view name) const {
  for (CXMLElement* ancestor = m_pParent; ancestor; ancestor = ancestor->m_pParent)
    if (ancestor->m_strTag == name) return ancestor;
  return nullptr;
}

std::int32_t CXMLElement::CountChildren(std::string_view name) const {
  if (name.empty()) return 0;
  const CXMLElement* parent = this;
  std::size_t last_dot = name.rfind('.');
  // Only a path has its index cut off: "a.item(3)" counts "item" under "a", while a plain
  // "item(3)" is compared with the tags as it stands.
  if (last_dot != std::string_view::npos) {
    parent = FindChild(name.substr(0, last_dot));
    name.remove_prefix(last_dot + 1);
    name = name.substr(0, name.find('('));
    name = name.substr(0, name.find(')'));
    if (!parent || name.empty()) return 0;
  }
  std::int32_t count = 0;
  for (CXMLElement* child = parent->m_pChildren; child; child = child->m_pNextSibling)
    if (child->m_strTag == name) ++count;
  return count;
}

std::int32_t CXMLElement::GetChildCount() const {
  std::int32_t count = 0;
  for (CXMLElement* child = m_pChildren; child; child = child->m_pNextSibling) ++count;
  return count;
}

void CXMLElement::GetText(std::string& out) const {
  out.clear();
  AppendText(out);
}

// Appends without clearing, since the recursion gathers the whole subtree in one string; GetText
// clears it once beforehand.
void CXMLElement::AppendText(std::string& out) const {
  if (!(m_nNodeType == kXMLText && m_bBlank)) out.append(m_strValue);
  for (CXMLElement* child = m_pChildren; child; child = child->m_pNextSibling)
    child->AppendText(out);
}

void CXMLElement::Write(std::string& out) const {
  Indent indent;
  // Without a document the indent stays off and the markup gets no added line breaks.
  if (m_pDocument) m_pDocument->GetIndentFormat(indent.on, indent.current, indent.step);
  WriteNode(out, indent);
}

void CXMLElement::WriteNode(std::string& out, Indent& indent) const {
  auto write_children = [&] {
    for (CXMLElement* child = m_pChildren; child; child = child->m_pNextSibling)
      child->WriteNode(out, indent);
  };
  switch (m_nNodeType) {
    case kXMLDeclaration:
      out.append("<?").append(m_strTag);
      WriteAttributes(out);
      out.append("?>");
      write_children();
      break;
    case kXMLComment:
      out.append("<!--").append(m_strValue).append("-->");
      break;
    case kXMLCData: {
      CXMLString value = m_strValue;
      value.Replace("]]>", "]]>]]>");
      out.append("<![CDATA[").append(value).append("]]>");
      break;
    }
    case kXMLElement:
      // The step is added before the break, so with the default format (0, step 2) an outermost
      // element starts at column 2 and its child elements at 4.
      indent.current += indent.step;
      indent.Break(out);
      out.append("<").append(m_strTag);
      WriteAttributes(out);
      if (m_bEmptyTag || (m_strValue.IsEmpty() && !m_pChildren)) {
        out.append("/>");
      } else {
        out.append(">").append(m_strValue);
        write_children();
        // A lone text child keeps the end tag on its line, as in <a>text</a>. Otherwise the end
        // tag gets its own line, at the column of the start tag, because the children have
        // restored the indent.
        if (m_pChildren && (m_pChildren->m_nNodeType != kXMLText || m_pChildren->m_pNextSibling))
          indent.Break(out);
        out.append("</").append(m_strTag).append(">");
      }
      indent.current -= indent.step;
      break;
    case kXMLText:
      out.append(m_strValue);
      break;
    case kXMLMarkup:
      out.append("<!").append(m_strTag).append(" ").append(m_strValue).append(">");
      write_children();
      break;
    default:
      break;
  }
}

void CXMLElement::WriteAttributes(std::string& out) const {
  for (CXMLAttribute* attribute = m_pAttributes; attribute;
       attribute = attribute->m_pNextAttribute) {
    if (!attribute->m_strName.empty()) out.push_back(' ');
    out.append(attribute->m_strName).append("=\"");
    // Values are stored as given apart from normalising, so this is where they are escaped for use
    // between quotes.
    AppendEscapedKeepingEdges(out, attribute->m_strValue, true);
    out.push_back('"');
  }
}
