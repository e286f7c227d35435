// Reading the two axes of a report. Each nest group is copied under every node that ends the group
// before it; subsets placed on an axis become their member labels, rank labels get their rank
// information and cache, and sort controllers go back under the ranks they sort by.
#include <algorithm>
#include <map>

#include "xmltr/translator/translator_support.h"
#include "xmltr/translator/xml_translator.h"

// The element and node pairs of one level of a nest group being read; a node that stands for a
// missing level (or a subset member) has no element.
struct XMLTranslator::NestLists {
  std::vector<CXMLElement*> elements;
  std::vector<CMetaNode*> nodes;

  void Add(CXMLElement* element, CMetaNode* node) {
    elements.push_back(element);
    nodes.push_back(node);
  }
};

// What reading part of an axis takes at least, told from the document before any label is made.
struct XMLTranslator::LeastSteps {
  std::uint64_t steps = 0;   // labels made and "Category" elements looked at
  std::uint64_t leaves = 0;  // labels of the group's last level, under which the next group goes
};

namespace {

constexpr std::string_view kAxesTooLarge = "The report's axes are too large.";

// Counts stop one past the bound, so that their products cannot overflow.
std::uint64_t Capped(std::uint64_t count) {
  return std::min(count, std::uint64_t{kMaxAxisSteps} + 1);
}

std::int32_t LevelsOf(const CXMLElement& group) {
  return std::max(1, group.CountChildren("NestLevel"));
}

bool IsSetLabelKind(const CMetaNode& node) {
  return node.Type() == kMetaSetLabel || node.Type() == (kMetaSetLabel | 0x10);
}

std::int32_t SortOrderOf(const CXMLElement& element, std::string_view name) {
  return AttributeIs(element, name, "ascending") ? 1 : AttributeIs(element, name, "descending") ? 2 : 0;
}

}  // namespace

// A few nested groups of a small document multiply into an enormous axis, which the reader
// refuses only once it has made labels up to its bound: such axes are refused before any label is
// made. The groups are counted in the order the reader takes them, up to a group it would refuse
// as nested too deeply, so that the reason a document is refused for stays the same.
bool XMLTranslator::AxesTooLarge(const CXMLElement* layout) {
  std::uint64_t steps = 0;
  for (const CXMLElement* axis = FirstNamed(layout, "ReportAxis"); axis;
       axis = NextNamed(axis, "ReportAxis")) {
    if (!AttributeIs(*axis, "Identifier", "col") && !AttributeIs(*axis, "Identifier", "row"))
      continue;
    std::uint64_t parents = 1;
    std::int32_t depth = 0;
    for (const CXMLElement* group = FirstNamed(axis, "NestGroup"); group;
         group = NextNamed(group, "NestGroup")) {
      const std::int32_t levels = LevelsOf(*group);
      if (levels > kMaxAxisDepth - depth) return false;
      depth += levels;
      const LeastSteps each = LeastStepsOfLevel(*group, 1, levels);
      steps = Capped(steps + parents * each.steps);
      if (steps > kMaxAxisSteps) {
        FailRead(kAxesTooLarge);
        return true;
      }
      parents = Capped(parents * each.leaves);
    }
  }
  return false;
}

// The "Category" children of `parent` read as level `depth` of a group of `levels`, under one
// node: each is looked at, and each that makes a label adds that label and what its own children
// take. A subset placed there makes at least one member, which stands alone on the levels below,
// as does a label whose element has no "Category" child.
XMLTranslator::LeastSteps XMLTranslator::LeastStepsOfLevel(const CXMLElement& parent,
                                                           std::int32_t depth,
                                                           std::int32_t levels) {
  LeastSteps least;
  for (const CXMLElement* element = FirstNamed(&parent, "Category"); element;
       element = NextNamed(element, "Category")) {
    least.steps = Capped(least.steps + 1);
    const std::uint64_t kind = KindOfLabelRead(*element);
    if (kind == 0) continue;
    LeastSteps below{0, 1};
    if (depth < levels) {
      below = kind == kMetaSetLoc || !element->FindChild("Category")
                  ? LeastSteps{static_cast<std::uint64_t>(levels - depth), 1}
                  : LeastStepsOfLevel(*element, depth + 1, levels);
    }
    least.steps = Capped(least.steps + 1 + below.steps);
    least.leaves = Capped(least.leaves + below.leaves);
  }
  return least;
}

// The kind of label reading a "Category" element makes, 0 for none; a subset placed there makes
// labels only when its key names a subset of the document.
std::uint64_t XMLTranslator::KindOfLabelRead(const CXMLElement& element) {
  const CMetaCatNode* category = nullptr;
  const CMetaCatExpNode* expression = nullptr;
  const std::uint64_t kind =
      CreateMetaNodeForNestGroup_HELPER(element, category, expression, nullptr);
  if (kind != kMetaSetLoc) return kind;
  const std::string* key = AttributeText(element, "QueryKey");
  return key && m_mapSets.contains(*key) ? kind : 0;
}

bool XMLTranslator::ReadXMLLabelEntries(CMetaNode& axis, CXMLElement* axis_element) {
  std::vector<CMetaNode*> parents{&axis};
  std::vector<CMetaNode*> next;
  std::int32_t depth = 0;
  m_setRankPlaceholders.clear();
  for (CXMLElement* group = FirstNamed(axis_element, "NestGroup"); group;
       group = NextNamed(group, "NestGroup")) {
    const std::int32_t levels = LevelsOf(*group);
    if (levels > kMaxAxisDepth - depth) {
      FailRead("The report's axes are nested too deeply.");
      return false;
    }
    depth += levels;
    m_pLastSetParent = nullptr;
    for (CMetaNode* parent : parents) {
      const bool added = StandsForRank(*parent) ? AddRankPlaceholders(*parent, levels, next)
                                                : AddNestGroupToMetaNode(*parent, *group, levels, next);
      if (!added) return false;
    }
    parents.swap(next);
    next.clear();
  }
  return true;
}

bool XMLTranslator::AddNestGroupToMetaNode(CMetaNode& parent, CXMLElement& group,
                                           std::int32_t levels, std::vector<CMetaNode*>& leaves) {
  std::string set_name;
  NestLists level;
  for (CXMLElement* element = FirstNamed(&group, "Category"); element;
       element = NextNamed(element, "Category")) {
    if (!CountStep()) return false;
    const CMetaCatNode* category = nullptr;
    const CMetaCatExpNode* expression = nullptr;
    std::uint64_t kind = CreateMetaNodeForNestGroup_HELPER(*element, category, expression, nullptr);
    if (kind == kMetaSetLoc) {
      if (!GenerateSetMetadata(*element, parent, true, level)) return false;
    } else if (kind != 0) {
      CMetaNode* node = AddLabelNode(parent, kind);
      if (!node) return false;
      FillLabel(*node, *element, *category, expression, true, set_name);
      level.Add(element, node);
    }
  }

  for (std::int32_t depth = 2; depth <= levels; ++depth) {
    NestLists next;
    for (std::size_t i = 0; i < level.nodes.size(); ++i) {
      CXMLElement* element = level.elements[i];
      CMetaNode& node = *level.nodes[i];
      // A leaf of a shorter branch: a placeholder stands for the missing level.
      if (!element || !element->FindChild("Category")) {
        CMetaNode* child = AddLabelNode(node, IsSetLabelKind(node) ? kMetaSetLabel : kMetaDummyLabel);
        if (!child) return false;
        if (StandsForRank(node)) m_setRankPlaceholders.insert(child);
        if (child->Type() == kMetaSetLabel)
          *static_cast<CMetaSetLabelNode*>(child) = *static_cast<CMetaSetLabelNode*>(&node);
        else if (const auto* label = NodeAs<CMetaLabelNode>(&node))
          *static_cast<CMetaLabelNode*>(child) = *label;
        next.Add(nullptr, child);
        continue;
      }
      for (CXMLElement* child = FirstNamed(element, "Category"); child;
           child = NextNamed(child, "Category")) {
        if (!CountStep()) return false;
        const CMetaCatNode* category = nullptr;
        const CMetaCatExpNode* expression = nullptr;
        std::uint64_t kind = CreateMetaNodeForNestGroup_HELPER(*child, category, expression, &set_name);
        if (kind == kMetaSetLoc) {
          if (!GenerateSetMetadata(*child, node, false, next)) return false;
        } else if (kind != 0) {
          CMetaNode* added = AddLabelNode(node, kind);
          if (!added) return false;
          FillLabel(*added, *child, *category, expression, false, set_name);
          next.Add(child, added);
        }
      }
    }
    level = std::move(next);
  }
  leaves.insert(leaves.end(), level.nodes.begin(), level.nodes.end());
  return true;
}

void XMLTranslator::FillLabel(CMetaNode& node, const CXMLElement& element,
                              const CMetaCatNode& category, const CMetaCatExpNode* expression,
                              bool common, const std::string& set_name) {
  auto* label = static_cast<CMetaLabelNode*>(&node);
  if (node.Type() == kMetaRankLabel && expression)
    GenerateRankMetadata(*expression, element, *static_cast<CMetaRankLabelNode*>(&node));
  if (node.Type() == kMetaSetLabel) static_cast<CMetaSetLabelNode*>(&node)->m_strSetName = set_name;
  static_cast<CMetaCatNode&>(*label) = category;
  std::int32_t hidden = 0, suppressed = 0;
  label->m_bHidden = ReadAttribute(element, "Hidden", hidden) && hidden == 1;
  label->m_bSuppressed = ReadAttribute(element, "Suppressed", suppressed) && suppressed == 1;
  label->m_bCommon = common;
}

std::uint64_t XMLTranslator::CreateMetaNodeForNestGroup_HELPER(const CXMLElement& element,
                                                               const CMetaCatNode*& category,
                                                               const CMetaCatExpNode*& expression,
                                                               std::string* set_name) {
  const std::string* reference = AttributeText(element, "RefId");
  if (element.FindChild("RankInfo")) {
    auto found = reference ? m_mapExpressions.find(*reference) : m_mapExpressions.end();
    if (found == m_mapExpressions.end() || !found->second->m_pCatNode) return 0;
    expression = found->second.get();
    category = expression->m_pCatNode;
    return kMetaRankLabel;
  }
  if (!reference) return element.FindAttribute("QueryKey") ? kMetaSetLoc : 0;
  auto found = m_mapCategories.find(ReadXMLUnsigned(*reference));
  if (found == m_mapCategories.end()) return 0;
  category = found->second.get();
  if (!set_name) return kMetaLabel;
  for (const CXMLElement* above = element.GetParent(); above && above->GetTag() == "Category";
       above = above->GetParent()) {
    const std::string* key = AttributeText(*above, "QueryKey");
    if (!key) continue;
    if (auto set = m_mapSets.find(*key); set != m_mapSets.end()) *set_name = set->second->m_strSetName;
    return kMetaSetLabel;
  }
  return kMetaLabel;
}

// The member labels of the subset placed at element: its hidden members as the "Set" element
// lists them (the element is used up), else copies of the members read for the previous parent,
// else one member without category. The first label made is marked as the one that starts the
// subset here.
bool XMLTranslator::GenerateSetMetadata(const CXMLElement& element, CMetaNode& parent, bool top,
                                        NestLists& lists) {
  const std::string* key = AttributeText(element, "QueryKey");
  auto set = key ? m_mapSets.find(*key) : m_mapSets.end();
  if (set == m_mapSets.end()) return true;
  const std::string& name = set->second->m_strSetName;
  CMetaNode* first = nullptr;
  auto add = [&]() -> CMetaSetLabelNode* {
    auto* label = static_cast<CMetaSetLabelNode*>(AddLabelNode(parent, kMetaSetLabel));
    if (!label) return nullptr;
    if (!first) first = label;
    lists.Add(nullptr, label);
    return label;
  };
  auto finish = [&](CMetaSetLabelNode* label) {
    label->m_bCommon = top;
    label->m_strSetName = name;
  };

  CXMLElement* standard = element.FindAncestor("ZorvaneReport");
  for (std::string_view step : {"ReportSpecification", "ReportSettings", "StandardReporting"})
    standard = standard ? standard->FindChild(step) : nullptr;
  CXMLElement* set_element = FirstNamed(standard, "Set");
  while (set_element && !AttributeIs(*set_element, "QueryKey", *key))
    set_element = NextNamed(set_element, "Set");
  if (set_element) {
    for (const CXMLElement* entry = FirstNamed(set_element, "SetFormatEntries"); entry;
         entry = NextNamed(entry, "SetFormatEntries")) {
      if (!CountStep()) return false;
      std::uint32_t id = 0;
      auto category = ReadAttribute(*entry, "RefId", id) ? m_mapCategories.find(id) : m_mapCategories.end();
      if (category == m_mapCategories.end()) continue;
      CMetaSetLabelNode* label = add();
      if (!label) return false;
      static_cast<CMetaCatNode&>(*label) = *category->second;
      finish(label);
      label->m_bHidden = AttributeIs(*entry, "Hidden", "true");
      m_pLastSetParent = top ? &parent : nullptr;
    }
    set_element->GetParent()->RemoveChild(set_element);
  }
  if (!first) {
    std::vector<const CMetaSetLabelNode*> members;
    for (const CMetaNode* node = m_pLastSetParent ? m_pLastSetParent->m_pFirstChild : nullptr; node;
         node = node->m_pNext) {
      const auto* member = (node->Type() & 0x20) ? NodeAs<CMetaSetLabelNode>(node) : nullptr;
      if (member && member->m_strSetName == name) members.push_back(member);
    }
    for (const CMetaSetLabelNode* member : members) {
      CMetaSetLabelNode* label = add();
      if (!label) return false;
      *label = *member;
      finish(label);
    }
    if (members.empty()) {
      CMetaSetLabelNode* label = add();
      if (!label) return false;
      finish(label);
    }
  }
  first->ModifyType(0x10);
  return true;
}

void XMLTranslator::GenerateRankMetadata(const CMetaCatExpNode& expression,
                                         const CXMLElement& element, CMetaRankLabelNode& label) {
  label.m_nRankIndex = expression.m_nRankID;
  ReadAttribute(element, "RefId", label.m_strExpression);
  ReadAttribute(element, "Label", label.m_strLabel);
  const CXMLElement* info_element = element.FindChild("RankInfo");
  if (!info_element) return;
  auto* info = static_cast<CMetaRankInfoNode*>(label.AddChild(kMetaRankInfo));
  if (info_element->FindAttribute("AutoReRank"))
    info->m_bReRank = AttributeIs(*info_element, "AutoReRank", "true");
  if (info_element->FindAttribute("Sequence"))
    info->m_bHighestIsOne = !AttributeIs(*info_element, "Sequence", "LowestGetsOne");
  if (info_element->FindAttribute("IsGoverning"))
    info->m_bGoverning = AttributeIs(*info_element, "IsGoverning", "true");
  if (info_element->FindAttribute("OrginalSortOrder"))
    info->m_nInitialSortOrder = SortOrderOf(*info_element, "OrginalSortOrder");
  if (info_element->FindAttribute("SortOrder")) info->m_nSortOrder = SortOrderOf(*info_element, "SortOrder");
  // The rank's title is written on its label only.
  if (!ReadAttribute(*info_element, "Label", info->m_strLabel)) info->m_strLabel = label.m_strLabel;
  if (info_element->FindAttribute("BottomRank"))
    info->m_nTopBottom = AttributeIs(*info_element, "BottomRank", "true") ? 2 : 1;
  // No count is what a rank that shows no ordinals writes.
  if (!ReadAttribute(*info_element, "CatCount", info->m_nCount)) info->m_nTopBottom = 0;

  const CXMLElement* cache_element = info_element->FindChild("RankCache");
  if (!cache_element) return;
  auto* cache = static_cast<CMetaRankCacheNode*>(info->AddChild(kMetaRankCache));
  if (const std::string* ids = AttributeText(*cache_element, "DimLineFilter")) FilterParser(*cache, *ids);
  cache->m_bInRankKept = AttributeIs(*cache_element, "InRankKept", "true");
  for (const CXMLElement* item = FirstNamed(cache_element, "Item"); item; item = NextNamed(item, "Item")) {
    auto* ordinal = static_cast<CMetaRankOrdinalNode*>(cache->AddChild(kMetaRankOrdinal));
    ReadAttribute(*item, "Value", ordinal->m_nOrdinal);
    ordinal->m_bInRank = !AttributeIs(*item, "InRank", "false");
    std::uint32_t id = 0;
    if (!ReadAttribute(*item, "RefId", id)) continue;
    if (auto found = m_mapCategories.find(id); found != m_mapCategories.end())
      static_cast<CMetaCatNode&>(*ordinal) = *found->second;
  }
}

// A "SortController" on one axis sorts by a rank on the other; it goes under every rank label
// there with that expression, as the node library writes one under each.
void XMLTranslator::ReadSortControllers(CXMLElement* axis_element, CMetaNode& other_axis) {
  if (!FirstNamed(axis_element, "SortController")) return;
  std::multimap<std::string, CMetaRankLabelNode*> ranks;
  std::vector<CMetaNode*> pending{&other_axis};
  while (!pending.empty()) {
    CMetaNode* node = pending.back();
    pending.pop_back();
    for (CMetaNode* child = node->m_pFirstChild; child; child = child->m_pNext) {
      if (auto* rank = child->Type() == kMetaRankLabel ? NodeAs<CMetaRankLabelNode>(child) : nullptr)
        ranks.emplace(rank->m_strExpression, rank);
      pending.push_back(child);
    }
  }
  for (const CXMLElement* element = FirstNamed(axis_element, "SortController"); element;
       element = NextNamed(element, "SortController")) {
    std::string id;
    ReadAttribute(*element, "RefId", id);
    auto [begin, end] = ranks.equal_range(id);
    for (auto entry = begin; entry != end; ++entry) {
      CMetaRankLabelNode& rank = *entry->second;
      if (rank.GetChildOfType(kMetaSortController, true)) continue;
      auto* controller = static_cast<CMetaSortControllerNode*>(rank.AddChild(kMetaSortController));
      controller->m_nSortOrder = SortOrderOf(*element, "SortOrder");
      controller->m_nSortBy = element->FindAttribute("SortBy") ? 0 : 1;
      controller->m_bAutoSort = AttributeIs(*element, "AutoSort", "true");
      controller->m_strCatID = id;
      const auto* info = ChildOfType<CMetaRankInfoNode>(rank, kMetaRankInfo);
      controller->m_bActive = info && info->m_bGoverning;
    }
  }
}

CMetaNode* XMLTranslator::AddLabelNode(CMetaNode& parent, std::uint64_t code) {
  if (!CountStep()) return nullptr;
  return parent.AddChild(code);
}

// A rank label, or a placeholder below one: the sheet nests no group under a rank.
bool XMLTranslator::StandsForRank(const CMetaNode& node) const {
  return node.Type() == kMetaRankLabel || m_setRankPlaceholders.contains(&node);
}

// Instead of a group repeated under it, a rank takes a placeholder on each of the group's levels,
// as the sheet stands one there; the last is a leaf the next group goes under.
bool XMLTranslator::AddRankPlaceholders(CMetaNode& rank, std::int32_t levels,
                                        std::vector<CMetaNode*>& leaves) {
  CMetaNode* above = &rank;
  for (std::int32_t level = 0; level < levels; ++level) {
    CMetaNode* child = AddLabelNode(*above, kMetaDummyLabel);
    const auto* label = NodeAs<CMetaLabelNode>(above);
    if (!child || !label) return false;
    *static_cast<CMetaLabelNode*>(child) = *label;
    m_setRankPlaceholders.insert(child);
    above = child;
  }
  leaves.push_back(above);
  return true;
}

bool XMLTranslator::CountStep() {
  if (++m_nAxisSteps <= kMaxAxisSteps) return true;
  FailRead(kAxesTooLarge);
  return false;
}
