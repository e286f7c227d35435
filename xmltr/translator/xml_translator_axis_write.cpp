// Writing the two axes of a report. An axis is a sequence of nest groups: a group is a run of
// levels written as nested "Category" elements, and the next group stands for what repeats under
// every leaf of the one before. The tree is read, never changed: the repeated part is found where
// it starts (a common label on the first branch) and cut there while its group is written.
#include <algorithm>

#include "xmltr/translator/translator_support.h"
#include "xmltr/translator/xml_translator.h"

namespace {

constexpr std::uint64_t kLowHalf = 0xFFFFFFFF;
// The reader marks the first member label it makes for a subset placed on an axis.
constexpr std::uint64_t kFirstSetLabel = kMetaSetLabel | 0x10;

bool IsCommon(const CMetaNode* node) {
  if (!node) return false;
  // A rank label can start the repeated part too (the label it stood beside deleted).
  if (node->Type() == kMetaLabel || node->Type() == kMetaRankLabel)
    return static_cast<const CMetaLabelNode*>(node)->m_bCommon;
  if (node->Type() == kMetaSetLoc) return static_cast<const CMetaSetLocNode*>(node)->m_bCommon;
  return false;
}

// What a node on an axis contributes to its group.
struct Placement {
  bool flag = false;                          // common: starts at the group's top
  const CMetaLabelNode* label = nullptr;      // a label of any kind
  const CMetaSetLocNode* set_loc = nullptr;   // a subset placed here, as the server writes it
  const CMetaSetLabelNode* first_member = nullptr;  // a subset placed here, as the reader reads it
};

Placement PlacementOf(const CMetaNode& node) {
  Placement placement;
  if (node.Type() == kMetaSetLoc) {
    placement.set_loc = NodeAs<CMetaSetLocNode>(&node);
    placement.flag = placement.set_loc && placement.set_loc->m_bCommon;
    return placement;
  }
  placement.label = NodeAs<CMetaLabelNode>(&node);
  placement.flag = placement.label && placement.label->m_bCommon;
  if (node.Type() == kFirstSetLabel) placement.first_member = NodeAs<CMetaSetLabelNode>(&node);
  return placement;
}

std::string_view SortOrderText(std::int32_t order) {
  return order == 1 ? "ascending" : order == 2 ? "descending" : "";
}

}  // namespace

// Where the group that starts at a node's children is cut: at `depth` below its top, under the
// boundary's parent (whose children make the next group) and under every other node there whose
// first child is common (a copy of the same repeated part, as a read tree holds it).
struct XMLTranslator::AxisGroup {
  const CMetaNode* boundary_parent = nullptr;
  std::int32_t cut_depth = -1;

  bool CutsBelow(const CMetaNode& node, std::int32_t depth) const {
    return boundary_parent && depth == cut_depth &&
           (&node == boundary_parent || IsCommon(node.m_pFirstChild));
  }
};

CXMLElement* XMLTranslator::AddAxisElement(CXMLElement* layout, bool column) {
  const std::string_view identifier = column ? "col" : "row";
  for (CXMLElement* axis = FirstNamed(layout, "ReportAxis"); axis;
       axis = NextNamed(axis, "ReportAxis"))
    if (AttributeIs(*axis, "Identifier", identifier)) return axis;
  CXMLElement* axis = m_output.Child(layout, "ReportAxis");
  m_output.Attribute(axis, "Identifier", identifier);
  return axis;
}

void XMLTranslator::BuildXMLLabelEntries(const CMetaNode& axis, bool column, CXMLElement* pool,
                                         CXMLElement* axis_element) {
  for (const CMetaNode* top = &axis; top && top->m_pFirstChild;) {
    AxisGroup group;
    const CMetaNode* parent = top->m_pFirstChild;
    for (std::int32_t depth = 1; parent->m_pFirstChild; parent = parent->m_pFirstChild, ++depth) {
      if (IsCommon(parent->m_pFirstChild)) {
        group.boundary_parent = parent;
        group.cut_depth = depth;
        break;
      }
    }
    CXMLElement* group_element = m_output.Child(axis_element, "NestGroup");
    BuildXMLLabelEntries(group, *top, true, column, pool, nullptr, group_element, 0);
    top = group.boundary_parent;
  }
  for (CXMLElement* group = FirstNamed(axis_element, "NestGroup"); group;
       group = NextNamed(group, "NestGroup")) {
    for (std::int32_t levels = CountElementLevels(group, "Category");
         group->CountChildren("NestLevel") < levels;)
      m_output.Child(group, "NestLevel");
  }
}

// Writes the children of node, which lie `depth` levels below the group's top, into the group;
// parent is the element of the node, or null when it has none.
void XMLTranslator::BuildXMLLabelEntries(const AxisGroup& group, const CMetaNode& node, bool top,
                                         bool column, CXMLElement* pool, CXMLElement* parent,
                                         CXMLElement* group_element, std::int32_t depth) {
  if (group.CutsBelow(node, depth)) return;
  CXMLElement* element = nullptr;  // a node that makes none passes on its sibling's
  std::int32_t extra_levels = 0;
  for (const CMetaNode* child = node.m_pFirstChild; child; child = child->m_pNext) {
    const std::uint64_t low = child->Type() & kLowHalf;
    if (!(low & 0x80000000) && !(low & kMetaCategory)) continue;
    if (child->Type() != kMetaSetLabel) {
      Placement placement = PlacementOf(*child);
      const auto* rank = child->Type() == kMetaRankLabel ? NodeAs<CMetaRankLabelNode>(child) : nullptr;
      const bool subset = placement.set_loc || placement.first_member;
      if (rank)
        AddCatExpToDataPool(*rank, pool);
      else if (!placement.set_loc && placement.label && !placement.first_member)
        AddCatToDataPool(*placement.label, pool);

      CXMLElement* holder = nullptr;
      std::int32_t base_depth = 0;
      if (placement.flag || top) {
        holder = group_element;
      } else if (parent) {
        holder = parent;
        if (subset) {
          const CXMLElement* above = parent->GetParent();
          base_depth = 1;
          if (above && above->GetTag() == "Category") {
            while (above->GetParent() && above->GetParent()->GetTag() == "Category")
              above = above->GetParent();
            base_depth = CountElementLevels(above, "Category");
          }
        }
      }
      if (holder && child->Type() != kMetaDummyLabel) {
        element = m_output.Child(holder, "Category");
        if (subset) {
          const std::int32_t levels_so_far = group_element ? group_element->CountChildren("NestLevel") : 0;
          std::string key = placement.set_loc ? placement.set_loc->m_strSetKey
                                              : SetKeyOfName(placement.first_member->m_strSetName);
          m_output.Attribute(element, "QueryKey", key);
          std::int32_t set_depth =
              placement.set_loc
                  ? AddSetResultXML(*placement.set_loc, key, placement.set_loc->m_strSetName, pool)
                  : AddSetResultXML(*placement.first_member, key,
                                    placement.first_member->m_strSetName, pool);
          extra_levels = std::max(0, base_depth + set_depth - levels_so_far);
        } else if (rank) {
          AddRankXML(*rank, element, pool, column);
        } else if (placement.label) {
          m_output.Attribute(element, "RefId", placement.label->m_nCatID);
          if (placement.label->m_bHidden) m_output.Attribute(element, "Hidden", std::int32_t{1});
          // An update with no cells to look at keeps the last suppression, so the label keeps it.
          if (placement.label->m_bSuppressed)
            m_output.Attribute(element, "Suppressed", std::int32_t{1});
        }
      }
    }
    if (child->m_pFirstChild)
      BuildXMLLabelEntries(group, *child, false, column, pool, element, group_element, depth + 1);
  }
  for (; extra_levels > 0; --extra_levels) m_output.Child(group_element, "NestLevel");
}

// A "Set" element for the subset placed at first (a subset location, or the first member label
// of a read tree), with its hidden members; answers how many levels the members span.
std::int32_t XMLTranslator::AddSetResultXML(const CMetaNode& first, std::string_view key,
                                            std::string_view set_name, CXMLElement* pool) {
  CXMLElement* set_element = m_output.Child(StandardReporting(pool), "Set");
  m_output.Attribute(set_element, "QueryKey", key);
  if (first.Type() == kMetaSetLoc)
    return RecurseSetResults_HELPER(first.GetChildOfType(kMetaSetLabel, true), {}, set_element, pool, 0);
  return RecurseSetResults_HELPER(&first, set_name, set_element, pool, 0);
}

// Over first and its later member siblings: the members of one subset (of the subset named
// set_name when it is not empty). Hidden members are written; answers the deepest level.
std::int32_t XMLTranslator::RecurseSetResults_HELPER(const CMetaNode* first,
                                                     std::string_view set_name,
                                                     CXMLElement* set_element, CXMLElement* pool,
                                                     std::int32_t depth) {
  if (depth > kMaxAxisDepth) return 0;
  std::int32_t deepest = 0;
  for (const CMetaNode* node = first; node; node = node->m_pNext) {
    const auto* member = NodeAs<CMetaSetLabelNode>(node);
    const bool in_run = member && (node == first ? (node->Type() & kMetaSetLabel) == kMetaSetLabel
                                                  : node->Type() == kMetaSetLabel);
    if (!in_run || (!set_name.empty() && member->m_strSetName != set_name)) {
      if (set_name.empty()) continue;
      break;
    }
    if (member->m_bHidden) {
      CXMLElement* entry = m_output.Child(set_element, "SetFormatEntries");
      m_output.Attribute(entry, "RefId", member->m_nCatID);
      m_output.Attribute(entry, "Hidden", "true");
      AddCatToDataPool(*member, pool);
    }
    const CMetaNode* below = member->GetChildOfType(kMetaSetLabel, true);
    deepest = std::max(deepest, 1 + (below ? RecurseSetResults_HELPER(below, set_name, set_element,
                                                                      pool, depth + 1)
                                           : 0));
  }
  return deepest;
}

std::int32_t XMLTranslator::CountElementLevels(const CXMLElement* element, std::string_view name) {
  std::int32_t deepest = 0;
  for (const CXMLElement* child = FirstNamed(element, name); child; child = NextNamed(child, name))
    deepest = std::max(deepest, 1 + CountElementLevels(child, name));
  return deepest;
}

// The key of the parentage, advanced or find subset of that name, as the server fills a subset
// location's key; empty when none has it.
std::string XMLTranslator::SetKeyOfName(std::string_view set_name) const {
  if (!m_pWrittenSets) return {};
  for (const CMetaNode* node = m_pWrittenSets->m_pFirstChild; node; node = node->m_pNext) {
    const std::uint64_t type = node->Type();
    if (type != kMetaParentageSet && type != kMetaAdvanceSet && type != kMetaFindSet) continue;
    const auto* set = NodeAs<CMetaSetNode>(node);
    if (set && set->m_strSetName == set_name) return set->m_strSetID;
  }
  return {};
}

void XMLTranslator::AddRankXML(const CMetaRankLabelNode& label, CXMLElement* category,
                               CXMLElement* pool, bool column) {
  m_output.Attribute(category, "RefId", label.m_strExpression);
  m_output.Attribute(category, "Label", label.m_strLabel);
  // Read back like any label's, so a hidden rank stays hidden rather than showing again.
  if (label.m_bHidden) m_output.Attribute(category, "Hidden", std::int32_t{1});
  const auto* info = ChildOfType<CMetaRankInfoNode>(label, kMetaRankInfo);
  if (!info) return;
  CXMLElement* element = m_output.Child(category, "RankInfo");
  if (info->m_nTopBottom == 2) m_output.Attribute(element, "BottomRank", "true");
  if (!SortOrderText(info->m_nSortOrder).empty())
    m_output.Attribute(element, "SortOrder", SortOrderText(info->m_nSortOrder));
  if (info->m_nTopBottom != 0) m_output.Attribute(element, "CatCount", info->m_nCount);
  if (!info->m_bHighestIsOne) m_output.Attribute(element, "Sequence", "LowestGetsOne");
  if (!info->m_bReRank) m_output.Attribute(element, "AutoReRank", "false");
  m_output.Attribute(element, "IsGoverning", info->m_bGoverning ? "true" : "false");
  if (!SortOrderText(info->m_nInitialSortOrder).empty())
    m_output.Attribute(element, "OrginalSortOrder", SortOrderText(info->m_nInitialSortOrder));
  AddRankCacheXML(*info, element, pool);
  if (const auto* controller = ChildOfType<CMetaSortControllerNode>(label, kMetaSortController))
    AddSortControllerXML(*controller, element, column);
}

void XMLTranslator::AddRankCacheXML(const CMetaRankInfoNode& info, CXMLElement* info_element,
                                    CXMLElement* pool) {
  const auto* cache = ChildOfType<CMetaRankCacheNode>(info, kMetaRankCache);
  if (!cache) return;
  CXMLElement* element = m_output.Child(info_element, "RankCache");
  std::string ids;
  for (const CMetaNode* node = cache->m_pFirstChild; node; node = node->m_pNext) {
    const auto* category = NodeAs<CMetaCatNode>(node);
    if (!category || category->Type() != kMetaCategory) continue;
    if (!ids.empty()) ids.push_back(',');
    ids += std::to_string(static_cast<std::int32_t>(category->m_nCatID));
    AddCatToDataPool(*category, pool);
  }
  m_output.Attribute(element, "DimLineFilter", ids);
  // Which leaves the governing rank left out, as the sheet showed them; a reader that does not
  // know the attributes decides them again from the ordinals.
  if (cache->m_bInRankKept) m_output.Attribute(element, "InRankKept", "true");
  for (const CMetaNode* node = cache->m_pFirstChild; node; node = node->m_pNext) {
    const auto* ordinal = NodeAs<CMetaRankOrdinalNode>(node);
    if (!ordinal || ordinal->Type() != kMetaRankOrdinal) continue;
    CXMLElement* item = m_output.Child(element, "Item");
    m_output.Attribute(item, "RefId", ordinal->m_nCatID);
    m_output.Attribute(item, "Value", ordinal->m_nOrdinal);
    if (!ordinal->m_bInRank) m_output.Attribute(item, "InRank", "false");
    AddCatToDataPool(*ordinal, pool);
  }
}

// A rank on one axis sorts the other: its controller goes to the other axis's element.
void XMLTranslator::AddSortControllerXML(const CMetaSortControllerNode& controller,
                                         CXMLElement* info_element, bool column) {
  CXMLElement* layout = info_element ? info_element->FindAncestor("ReportSpecification") : nullptr;
  CXMLElement* axis = AddAxisElement(layout, !column);
  if (axis && !axis->FindAttribute("RankOrSort")) m_output.Attribute(axis, "RankOrSort", "Rank");
  CXMLElement* element = m_output.Child(axis, "SortController");
  if (!SortOrderText(controller.m_nSortOrder).empty())
    m_output.Attribute(element, "SortOrder", SortOrderText(controller.m_nSortOrder));
  if (controller.m_nSortBy != 1) m_output.Attribute(element, "SortBy", "none");
  m_output.Attribute(element, "AutoSort", controller.m_bAutoSort ? "true" : "false");
  m_output.Attribute(element, "RefId", controller.m_strCatID);
}
