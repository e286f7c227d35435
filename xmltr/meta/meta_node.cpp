#include "xmltr/meta/meta_node.h"

#include <memory>

#include "xmltr/meta/meta_factory.h"

CMetaNode::~CMetaNode() { DeleteChildren(); }

void CMetaNode::Empty() { DeleteChildren(); }

std::string CMetaNode::GetNodeString() const { return m_strName; }

CMetaNode* CMetaNode::AddChild(std::uint64_t code) {
  std::unique_ptr<CMetaNode> node = CreateMetaNode(code);
  if (!node) return nullptr;
  AppendChild(node.get());
  return node.release();
}

void CMetaNode::AppendChild(CMetaNode* child) {
  if (m_pLastChild)
    m_pLastChild->m_pNext = child;
  else
    m_pFirstChild = child;
  m_pLastChild = child;
}

CMetaNode* CMetaNode::GetChildOfType(std::uint64_t code, bool exact) const {
  for (CMetaNode* child = m_pFirstChild; child; child = child->m_pNext)
    if (MetaTypeMatches(child->m_nType, code, exact)) return child;
  return nullptr;
}

CMetaNode* CMetaNode::GetNextOfType(std::uint64_t code, bool exact) const {
  for (CMetaNode* next = m_pNext; next; next = next->m_pNext)
    if (MetaTypeMatches(next->m_nType, code, exact)) return next;
  return nullptr;
}

void CMetaNode::Detach(CMetaNode* child) {
  if (!child || !m_pFirstChild) return;
  CMetaNode* before = nullptr;
  if (m_pFirstChild != child) {
    before = m_pFirstChild;
    while (before->m_pNext && before->m_pNext != child) before = before->m_pNext;
    if (!before->m_pNext) return;
  }
  (before ? before->m_pNext : m_pFirstChild) = child->m_pNext;
  if (m_pLastChild == child) m_pLastChild = before;
  child->m_pNext = nullptr;
}

CMetaNode* CMetaNode::DetachChildren(std::uint64_t code) {
  std::unique_ptr<CMetaNode> holder = CreateMetaNode(code);
  if (!holder) return nullptr;
  holder->m_pFirstChild = m_pFirstChild;
  holder->m_pLastChild = m_pLastChild;
  m_pFirstChild = m_pLastChild = nullptr;
  return holder.release();
}

void CMetaNode::DeleteChildren() {
  CMetaNode* child = m_pFirstChild;
  m_pFirstChild = m_pLastChild = nullptr;
  while (child) {
    CMetaNode* next = child->m_pNext;
    delete child;
    child = next;
  }
}
