// One node of the XML library's tree. Besides elements a node stands for the declaration,
// comments, character data, text and markup declarations (its kind). An element owns its
// attributes and children; deleting it deletes its subtree.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "xmltr/xml/xml_attribute.h"
#include "xmltr/xml/xml_position.h"
#include "xmltr/xml/xml_string.h"

class CXMLDocument;
class CXMLSource;

// Node kinds.
inline constexpr std::int32_t kXMLNone = 0;         // written as nothing; not parsed
inline constexpr std::int32_t kXMLDeclaration = 1;  // "<?" target attributes "?>"
inline constexpr std::int32_t kXMLComment = 2;
inline constexpr std::int32_t kXMLCData = 3;
inline constexpr std::int32_t kXMLElement = 4;
inline constexpr std::int32_t kXMLText = 5;
inline constexpr std::int32_t kXMLMarkup = 6;  // "<!" word rest ">"

// Bounds on outside input: the parser recurses once per level of nesting, and positions count in
// 32 bits.
inline constexpr int kMaxXMLDepth = 256;
inline constexpr std::uint32_t kMaxXMLTextLength = 64u << 20;

class CXMLElement {
public:
  // A new node of kind, in document (the parent's when null), appended as parent's last child
  // when there is a parent. Null when allocation fails.
  static CXMLElement* CreateElement(CXMLElement* parent, std::int32_t kind,
                                    CXMLDocument* document);
  ~CXMLElement();
  CXMLElement(const CXMLElement&) = delete;
  CXMLElement& operator=(const CXMLElement&) = delete;

  // The adding operations answer null or false, with the tree unchanged, when a name is empty or
  // allocation fails.
  CXMLElement* AddChildElement(std::string_view name);
  // A text child; its value is the text escaped.
  bool AddText(std::string_view text);
  // Appends an attribute with the value normalised (line breaks and tabs to blanks). On a node
  // without parent, "version" is refused unless its value has two characters or is "-".
  bool AddAttribute(std::string_view name, std::string_view value);
  bool AddAttribute(std::string_view name, std::int32_t value);
  bool AddAttribute(std::string_view name, std::uint32_t value);
  bool AddAttribute(std::string_view name, double value);
  // "xmlns" with the text, before all other attributes.
  bool AddNamespace(std::string_view text);
  // Makes element the last child. Ignored for null, this node, an ancestor of it, a child of it
  // and a document's top-level node; an element with another parent is moved from there.
  void AppendChild(CXMLElement* element);
  // Unlinks and deletes element when it is a child; otherwise nothing.
  void RemoveChild(CXMLElement* element);
  // Deletes children and attributes, empties value and tag, clears the closed mark.
  void Clear();

  CXMLAttribute* FindAttribute(std::string_view name) const;
  // A name, or names joined by "." each looked up under the first child found for the one before.
  CXMLElement* FindChild(std::string_view path) const;
  CXMLElement* FindNextSibling(std::string_view name) const;
  CXMLElement* FindAncestor(std::string_view name) const;
  // Children with that tag; a path "a.b.item(3)" counts the "item" children of FindChild("a.b").
  std::int32_t CountChildren(std::string_view name) const;
  std::int32_t GetChildCount() const;
  // The value (not of a blank text) and the text of each child, depth first, replacing out.
  void GetText(std::string& out) const;

  void SetTag(std::string_view tag) { m_strTag.Set(tag); }
  void SetValue(std::string_view value) { m_strValue.Set(value); }
  // Kinds outside 0 to 6 store 0.
  void SetType(std::int32_t kind);
  void SetDocument(CXMLDocument* document) { m_pDocument = document; }

  // Appends the node's markup and its subtree, indented as its document says.
  void Write(std::string& out) const;
  // Parses the node from at; the first error goes to the node's document.
  bool Parse(const CXMLPosition& at, const CXMLSource& source);

  CXMLDocument* GetDocument() const { return m_pDocument; }
  CXMLElement* GetParent() const { return m_pParent; }
  CXMLElement* GetFirstChild() const { return m_pChildren; }
  CXMLElement* GetNextSibling() const { return m_pNextSibling; }
  CXMLAttribute* GetFirstAttribute() const { return m_pAttributes; }
  const CXMLString& GetTag() const { return m_strTag; }
  const CXMLString& GetValue() const { return m_strValue; }
  std::int32_t GetType() const { return m_nNodeType; }
  const CXMLPosition& GetStartPosition() const { return m_posStart; }
  const CXMLPosition& GetPosition() const { return m_posCurrent; }
  bool IsClosed() const { return m_bClosed; }
  bool IsBlank() const { return m_bBlank; }
  bool IsEmptyTag() const { return m_bEmptyTag; }

private:
  friend class CXMLDocument;
  struct Indent;

  explicit CXMLElement(std::int32_t kind) { SetType(kind); }

  CXMLElement* FirstChildNamed(std::string_view name) const;
  bool AppendAttribute(std::string_view name, std::string value);
  void LinkLast(CXMLElement* child);
  void Unlink(CXMLElement* child);
  void SetSubtreeDocument(CXMLDocument* document);
  void AppendText(std::string& out) const;
  void WriteNode(std::string& out, Indent& indent) const;
  void WriteAttributes(std::string& out) const;

  bool ParseNode(const CXMLPosition& at, const CXMLSource& source, int depth);
  bool ParseContent(const CXMLSource& source, int depth);
  void ParseText(const CXMLSource& source);
  void FoldText(const CXMLSource& source);
  bool ParseTag(std::string_view markup, const CXMLSource& source);
  bool ParseAttributes(std::string_view rest);
  bool ParseCharacterData(std::string_view markup, const CXMLSource& source);
  bool Fail(std::string_view message);

  CXMLDocument* m_pDocument = nullptr;  // not owned
  CXMLElement* m_pParent = nullptr;     // not owned
  CXMLElement* m_pChildren = nullptr;
  CXMLElement* m_pLastChild = nullptr;
  CXMLElement* m_pNextSibling = nullptr;
  CXMLElement* m_pPrevSibling = nullptr;
  CXMLAttribute* m_pAttributes = nullptr;
  CXMLAttribute* m_pLastAttribute = nullptr;
  CXMLString m_strValue;
  CXMLString m_strTag;
  std::int32_t m_nNodeType = kXMLNone;
  CXMLPosition m_posStart;
  CXMLPosition m_posCurrent;
  bool m_bClosed = false;
  bool m_bBlank = false;
  bool m_bEmptyTag = false;
  bool m_bTopLevel = false;  // in a document's top-level chain, which owns it
};
