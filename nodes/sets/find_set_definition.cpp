/*
 * Implements text searches over dimensions, and the register of advanced subsets that use each
 * search. Users are recorded by subset ID, not by pointer. A search is a set of flags, dimension
 * categories and a text, from which the set expression is built anew on request. Category pointers
 * are dropped on release and kept only as codes; codes kept there or read from metadata are turned
 * back into categories by UpdateDefinition once a cube is open.
 */
#include "nodes/sets/find_set_definition.h"

#include <algorithm>

#include "nodes/cube/zvds_category.h"
#include "nodes/cube/zvds_cube.h"
#include "nodes/sets/adv_set_definition.h"
#include "nodes/sets/set_node.h"
#include "xmltr/meta/meta_set_nodes.h"

// The source's user list replaces this one only when the source also keeps users; from any other
// kind of definition just the base part is taken.
CUtilSetDefinition& CUtilSetDefinition::operator=(const CSetDefinition& other) {
  if (this == &other) return *this;
  CSetDefinition::operator=(other);
  if (const auto* util = dynamic_cast<const CUtilSetDefinition*>(&other)) users_ = util->users_;
  return *this;
}

// An ID already present is not added again, so RemoveSet can stop after erasing one entry.
void CUtilSetDefinition::AddSet(const CAdvSetDefinition* subset) {
  if (subset && !IsUsedBy(subset)) users_.push_back(subset->GetID());
}

void CUtilSetDefinition::RemoveSet(const CAdvSetDefinition* subset) {
  if (!subset) return;
  if (const auto found = std::ranges::find(users_, subset->GetID()); found != users_.end())
    users_.erase(found);
}

bool CUtilSetDefinition::IsUsedBy(const CAdvSetDefinition* subset) const {
  return subset && std::ranges::find(users_, subset->GetID()) != users_.end();
}

void CUtilSetDefinition::Replace(const CAdvSetDefinition* from, const CAdvSetDefinition* to) {
  if (!from || !to) return;
  if (const auto found = std::ranges::find(users_, from->GetID()); found != users_.end())
    *found = to->GetID();
}

// The name becomes both title and alias. The user may be null, since AddSet ignores null.
CFindSetDefinition::CFindSetDefinition(std::uint32_t flags, std::vector<ZVDSCategory*> dimensions,
                                       std::string text, const std::string& name,
                                       const CAdvSetDefinition* user)
    : CFindSetDefinition() {
  SetDirty();
  flags_ = flags;
  dimensions_ = std::move(dimensions);
  text_ = std::move(text);
  SetTitle(name);
  SetUserAlias(name);
  AddSet(user);
}

// The codes are copied along with the categories, so a copy of a search not yet bound to a cube
// can still be bound by UpdateDefinition.
CFindSetDefinition& CFindSetDefinition::operator=(const CSetDefinition& other) {
  if (this == &other) return *this;
  CUtilSetDefinition::operator=(other);
  if (const auto* find = dynamic_cast<const CFindSetDefinition*>(&other)) {
    flags_ = find->flags_;
    dimensions_ = find->dimensions_;
    text_ = find->text_;
    codes_ = find->codes_;
  }
  return *this;
}

// Users and codes take no part here. Dimensions are compared as pointers and in order, so the same
// categories listed differently count as unequal.
bool CFindSetDefinition::operator==(const CSetDefinition& other) const {
  const auto* find = dynamic_cast<const CFindSetDefinition*>(&other);
  return find && CSetDefinition::operator==(other) && flags_ == find->flags_ &&
         dimensions_ == find->dimensions_ && text_ == find->text_;
}

std::unique_ptr<CSetDefinition> CFindSetDefinition::MakeCopy() const {
  return std::make_unique<CFindSetDefinition>(*this);
}

// Without a text the search restricts nothing, even if dimensions or flags are set.
bool CFindSetDefinition::NoRestrictions() const {
  return CSetDefinition::NoRestrictions() && text_.empty();
}

void CFindSetDefinition::ApplyRestrictions(const CFindSetDefinition& source) {
  // The base's own assignment: the virtual one would copy the search codes as well.
  CUtilSetDefinition::operator=(static_cast<const CSetDefinition&>(source));
  flags_ = source.flags_;
  dimensions_ = source.dimensions_;
  text_ = source.text_;
}

void CFindSetDefinition::ApplyRestrictions(std::uint32_t flags,
                                           const std::vector<ZVDSCategory*>& dimensions,
                                           std::string text, std::string name) {
  SetDirty();
  flags_ = flags;
  dimensions_ = dimensions;
  text_ = std::move(text);
  SetUserAlias(std::move(name));
}

// The position is ignored, and a null source only marks the definition dirty.
CSetDefinition::SET_STATUS CFindSetDefinition::RestrictByFind(const CFindSetDefinition* source,
                                                              std::int32_t) {
  SetDirty();
  if (source) ApplyRestrictions(*source);
  return SET_OK;
}

bool CFindSetDefinition::UsesDimension(const ZVDSCategory* dimension) const {
  return std::ranges::find(dimensions_, dimension) != dimensions_.end();
}

void CFindSetDefinition::ResetFindRestrict() {
  CUtilSetDefinition::ResetFindRestrict();
  dimensions_.clear();
  text_.clear();
  flags_ = 0;
}

const std::uint8_t* CFindSetDefinition::GetSetExprPtr() {
  // The expression is reused between calls, so old terms must go first or the search would be
  // appended to them.
  Expression().RemoveAll();
  set_terms::FindExpression(Expression(), dimensions_, text_, flags_);
  return Expression().GetExprPtr();
}

CSetDefinition::SET_STATUS CFindSetDefinition::GenerateTree(ZVDSCube*, CSetNode* node,
                                                            bool common) {
  AddMemberLabels(common, GetSet(), node);
  return SET_OK;
}

void CFindSetDefinition::UpdateDefinition(ZVDSCube* cube) {
  if (!cube || !cube->IsOpen() || IsDefinitionComplete()) return;
  const std::vector<ZVDSCategory*> roots = DimensionRoots(cube);
  SetDirty();
  dimensions_.clear();
  // Exactly one code selects a single dimension; any other number, including none, means every
  // root.
  if (codes_.size() != 1) {
    dimensions_ = roots;
    SetComplete(true);
    return;
  }
  const auto match = std::ranges::find_if(roots, [&](const ZVDSCategory* root) {
    return root->GetDimCode() == codes_.front().dimension_code;
  });
  // Without a match the definition stays incomplete, so a later call tries again.
  if (match == roots.end()) return;
  dimensions_.push_back(*match);
  SetComplete(true);
}

void CFindSetDefinition::ReleaseCategories() {
  // An incomplete definition keeps its codes, because they have not been turned into categories
  // yet and clearing them would lose the chosen dimension.
  if (IsDefinitionComplete()) {
    codes_.clear();
    if (dimensions_.size() == 1) codes_.push_back({dimensions_.front()->GetDimCode(), ""});
  }
  dimensions_.clear();
  CUtilSetDefinition::ReleaseCategories();
}

void CFindSetDefinition::ExtractMetadata(CMetaSetNode* node, ZVDSCube*) {
  const auto* find = dynamic_cast<const CMetaFindSetNode*>(node);
  if (!find) return;
  SetDirty();
  SetTitle(find->m_strSetName);
  SetUserAlias(find->m_strAlias);
  std::uint32_t flags = find->m_bMatchCase ? find_flag::kMatchCase : 0;
  if (find->m_bLongNames) flags |= find_flag::kLongNames;
  // A whole match is expressed as begins-with plus ends-with and takes precedence over the pattern
  // number.
  if (find->m_bMatchWhole) {
    flags |= find_flag::kBeginsWith | find_flag::kEndsWith;
  } else if (find->m_nPatternMatch >= 0 && find->m_nPatternMatch <= 2) {
    // The pattern number is a bit position: 0, 1 and 2 give 1, 2 and 4. Values outside that range
    // set no pattern flag.
    flags |= std::uint32_t{1} << find->m_nPatternMatch;
  }
  if (find->m_bWildCards) flags |= find_flag::kWildCards;
  flags_ = flags;
  text_ = find->m_strFindString;
  if (!find->m_strDimCode.empty()) codes_.push_back({find->m_strDimCode, find->m_strCatCode});
  // Marking it incomplete lets UpdateDefinition look up the dimension, as it returns early for
  // complete definitions.
  SetComplete(false);
}
