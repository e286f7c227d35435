/*
 * Holds a value restriction as a kind, up to two bounds and a name, together with the categories
 * under which its values are read. Those categories exist in two forms: codes_ lists dimension and
 * category codes, and context_ holds pointers found through a cube. ExtractMetadata fills the
 * codes and leaves context_ alone, so UpdateDefinition must run with an open cube before the new
 * codes show in the context. ReleaseCategories drops the pointers and keeps the codes, from which
 * a later UpdateDefinition binds again.
 */
#include "nodes/sets/value_set_definition.h"

#include <algorithm>
#include <bit>

#include "nodes/cube/zvds_category.h"
#include "nodes/cube/zvds_cube.h"
#include "xmltr/meta/meta_category_nodes.h"
#include "xmltr/meta/meta_set_nodes.h"

namespace {

// The kind a report's filter-type bit stands for (0 none, bits 1 to 128 the kinds 1 to 8); -1
// for any other value.
std::int32_t KindOfFilterType(std::int32_t filter_type) {
  if (filter_type == 0) return 0;
  // A negative value turns into a huge unsigned one and fails the limit of 128. 6 has two bits set
  // and fails as well; 8 has three zero bits below its single one and gives kind 4.
  const auto bits = static_cast<std::uint32_t>(filter_type);
  if (bits > 128 || !std::has_single_bit(bits)) return -1;
  return std::countr_zero(bits) + 1;
}

CSetDefinition::ContextIndptCode CodeOf(const CMetaCatNode& node) {
  return {node.m_strDimCode, node.m_strCatCode};
}

}  // namespace

CValueSetDefinition::CValueSetDefinition(VALUE_RESTRICTION_TYPE kind,
                                         std::vector<ZVDSCategory*> context,
                                         const ZVDS_RESULT& first, const ZVDS_RESULT& second,
                                         std::string name)
    : CValueSetDefinition() {
  kind_ = kind;
  first_ = first;
  second_ = second;
  context_ = std::move(context);
  name_ = std::move(name);
}

CValueSetDefinition& CValueSetDefinition::operator=(const CSetDefinition& other) {
  if (this == &other) return *this;
  CSetDefinition::operator=(other);
  // A source of another subset type hands over its base part alone; the fields below then keep
  // their values.
  if (const auto* value = dynamic_cast<const CValueSetDefinition*>(&other)) {
    kind_ = value->kind_;
    first_ = value->first_;
    second_ = value->second_;
    context_ = value->context_;
    name_ = value->name_;
    codes_ = value->codes_;
  }
  return *this;
}

// Context categories are compared as pointers, so equal codes bound to different category objects
// count as different.
bool CValueSetDefinition::operator==(const CSetDefinition& other) const {
  const auto* value = dynamic_cast<const CValueSetDefinition*>(&other);
  return value && kind_ == value->kind_ && first_ == value->first_ && second_ == value->second_ &&
         context_ == value->context_ && name_ == value->name_;
}

std::unique_ptr<CSetDefinition> CValueSetDefinition::MakeCopy() const {
  return std::make_unique<CValueSetDefinition>(*this);
}

void CValueSetDefinition::UpdateDefinition(ZVDSCube* cube) {
  if (!cube || !cube->IsOpen()) return;
  // Starting from the roots leaves a dimension at its root when no code names it, or when its
  // category code is not found in this cube.
  context_ = DimensionRoots(cube);
  for (const ContextIndptCode& code : codes_) {
    const auto place = std::ranges::find_if(context_, [&](const ZVDSCategory* root) {
      return root->GetDimCode() == code.dimension_code;
    });
    if (place == context_.end()) continue;
    if (ZVDSCategory* category =
            (*place)->GetCategoryNodeFromCode(code.dimension_code, code.category_code)) {
      *place = category;
    }
  }
}

// A value restriction has no root, levels or members of its own: its advanced subset binds it
// and asks for the members.
void CValueSetDefinition::ReleaseCategories() { context_.clear(); }

void CValueSetDefinition::ExtractMetadata(CMetaValRestrictNode* node, ZVDSCube*) {
  if (!node) return;
  // An unknown filter type leaves the earlier kind in place, and that kind then decides how the
  // bounds are read.
  if (const std::int32_t kind = KindOfFilterType(node->m_nFilterType); kind >= 0) {
    kind_ = static_cast<VALUE_RESTRICTION_TYPE>(kind);
  }
  if (kind_ == LARGEST || kind_ == SMALLEST) {
    first_ = node->m_nCount;
  } else if (kind_ != NO_VALUE_RESTRICTION) {
    first_ = node->m_dValue;
  }
  if (kind_ == BETWEEN) second_ = node->m_dUpperValue;
  name_ = node->m_strSetName;
  SetUserAlias(node->m_strAlias);
  auto* first = dynamic_cast<CMetaCatNode*>(node->GetChildOfType(kMetaCategory, true));
  auto* next =
      first ? dynamic_cast<CMetaCatNode*>(first->GetNextOfType(kMetaCategory, true)) : nullptr;
  // Without two category nodes the earlier codes stay, although kind, bounds, name and alias are
  // already replaced.
  if (!next) return;
  codes_.clear();
  ContextIndptCode a = CodeOf(*first);
  ContextIndptCode c = CodeOf(*next);
  // When the measure's node comes before the dimension's, the two change places, so that the
  // measure ends the list: nodes M, D with selected S1, S2 give D, S1, S2, M.
  if (first->m_nCatID == node->m_nMeasureCatID && next->m_nCatID == node->m_nDimCatID) {
    std::swap(a, c);
  }
  codes_.push_back(std::move(a));
  if (const CMetaNode* selected = node->GetChildOfType(kMetaSelectedCats, true)) {
    // Selected categories may carry a kind of their own beside the category bit.
    for (CMetaNode* child = selected->GetChildOfType(kMetaCategory, false); child;
         child = child->GetNextOfType(kMetaCategory, false)) {
      if (const auto* category = dynamic_cast<const CMetaCatNode*>(child))
        codes_.push_back(CodeOf(*category));
    }
  }
  codes_.push_back(std::move(c));
}
