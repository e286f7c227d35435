// Label metadata in the tests: a printout of the label nodes of a metadata tree in the manner of
// label_tree.h ("L" label, "D" dummy, "S" subset location with its name, "s" member, "R" rank,
// "?" anything else; the category code; "c" common, "h" hidden), and a builder of such nodes.
#pragma once

#include <cstdint>
#include <string>

#include "xmltr/meta/meta_category_nodes.h"
#include "xmltr/meta/meta_node.h"

namespace nodes_test {

inline std::string MetaLine(const CMetaNode& node) {
  if (node.Type() == kMetaSetLoc) {
    const auto& location = static_cast<const CMetaSetLocNode&>(node);
    return "S " + location.m_strSetName + (location.m_bCommon ? " c" : "");
  }
  const auto* label = dynamic_cast<const CMetaLabelNode*>(&node);
  if (!label) return "?";
  const char kind = node.Type() == kMetaLabel        ? 'L'
                    : node.Type() == kMetaDummyLabel ? 'D'
                    : node.Type() == kMetaRankLabel  ? 'R'
                                                     : 's';
  std::string line{kind, ' '};
  line += label->m_strCatCode;
  std::string flags;
  if (label->m_bCommon) flags += 'c';
  if (label->m_bHidden) flags += 'h';
  if (!flags.empty()) line += ' ' + flags;
  return line;
}

inline std::string PrintMeta(const CMetaNode& node, int indent = 0) {
  std::string text;
  for (const CMetaNode* child = node.m_pFirstChild; child; child = child->m_pNext) {
    text += std::string(static_cast<std::size_t>(indent) * 2, ' ') + MetaLine(*child) + "\n";
    text += PrintMeta(*child, indent + 1);
  }
  return text;
}

// A label node of `code` for the category, appended to `parent`.
template <typename Node = CMetaLabelNode>
Node* AddMetaLabel(CMetaNode& parent, std::uint64_t code, const char* dimension_code,
                   const char* category_code, bool common = false) {
  auto* node = static_cast<Node*>(parent.AddChild(code));
  node->m_strDimCode = dimension_code;
  node->m_strCatCode = category_code;
  node->m_bCommon = common;
  return node;
}

}  // namespace nodes_test
