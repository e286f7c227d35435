// The node of the metadata tree: a name, a 64-bit type code and an owned, ordered list of
// children. Reports and cube properties travel between the libraries as trees of these; the
// record kinds derive from it with plain public fields (meta_*_nodes.h).
#pragma once

#include <cstdint>
#include <string>

#include "xmltr/meta/meta_type.h"

class CMetaNode {
public:
  CMetaNode() = default;
  // Deletes the whole subtree. A node that is some node's child is deleted only by that parent,
  // or after Detach.
  virtual ~CMetaNode();
  CMetaNode(const CMetaNode&) = delete;
  CMetaNode& operator=(const CMetaNode&) = delete;

  // Resets the node; the base deletes the children. Each record kind says what its own resets.
  virtual void Empty();
  // One line describing the node, for the node viewer; the base gives the name.
  virtual std::string GetNodeString() const;

  std::uint64_t Type() const { return m_nType; }
  // ORs code into the type; no bit is ever cleared.
  void ModifyType(std::uint64_t code) { m_nType |= code; }

  // Appends a new node of the class the factory gives for code, with its name; null (and
  // nothing appended) for a code the factory does not know. Allocation failure throws.
  CMetaNode* AddChild(std::uint64_t code);
  CMetaNode* GetChildOfType(std::uint64_t code, bool exact) const;
  // The first later sibling (this node excluded) whose type matches.
  CMetaNode* GetNextOfType(std::uint64_t code, bool exact) const;
  CMetaNode* GetNextOfSameType(bool exact) const { return GetNextOfType(m_nType, exact); }
  // Unlinks child without deleting it; the caller then owns it. Not a child: nothing changes.
  void Detach(CMetaNode* child);
  // Moves the whole child list into a new node made by the factory for code, which the caller
  // owns. For a code the factory does not know: null, and the children stay here.
  CMetaNode* DetachChildren(std::uint64_t code);
  void DeleteChildren();

  CMetaNode* m_pNext = nullptr;
  CMetaNode* m_pFirstChild = nullptr;
  CMetaNode* m_pLastChild = nullptr;
  std::string m_strName;
  std::uint64_t m_nType = kMetaNull;

protected:
  explicit CMetaNode(std::uint64_t type) : m_nType(type) {}

private:
  void AppendChild(CMetaNode* child);
};
