/*
 * Holds the conditions of an advanced subset and turns them into a set expression. Includes and
 * excludes live in the object itself, while find and value conditions are entries of a list shared
 * with other subsets: a find records its users, and a value is chosen by its index among the
 * list's values. The sequence of conditions is kept beside them in order_ as pairs of kind and
 * index, so a change to a condition has to keep order_ in step. UpdateDefinition binds categories
 * from the codes that ExtractMetadata or ReleaseCategories left, and GetSetExprPtr builds from
 * what is bound.
 */
#include "nodes/sets/adv_set_definition.h"

#include <algorithm>

#include "nodes/cube/zvds_category.h"
#include "nodes/cube/zvds_cube.h"
#include "nodes/sets/find_set_definition.h"
#include "nodes/sets/value_set_definition.h"
#include "xmltr/meta/meta_category_nodes.h"
#include "xmltr/meta/meta_set_nodes.h"

namespace {

// The element at `index`, or null for an index outside the list (-1 included).
template <class T>
T* At(const std::vector<T*>& list, std::int32_t index) {
  // The sign is tested first, because a negative index cast to size_t would become a huge number.
  return index >= 0 && static_cast<std::size_t>(index) < list.size() ? list[index] : nullptr;
}

// The list's definitions of one type, in list order and still owned by the list. An index into the
// result counts that type alone: in a list of find, value, advanced, value, the values have the
// indexes 0 and 1. A null list gives an empty result, so callers need no test of their own.
template <class T>
std::vector<T*> OfType(const CSetArray* set_list, CSetDefinition::SUBSET_TYPE type) {
  std::vector<T*> found;
  if (!set_list) return found;
  for (const std::unique_ptr<CSetDefinition>& definition : *set_list) {
    if (definition->GetType() != type) continue;
    if (auto* typed = dynamic_cast<T*>(definition.get())) found.push_back(typed);
  }
  return found;
}

// The category codes found under the named metadata child, in order.
void ReadCodes(const CMetaNode* node, std::uint64_t child_type,
               std::vector<CSetDefinition::ContextIndptCode>& codes) {
  // Codes are appended to what the vector already holds, and a missing child leaves it as it was.
  const CMetaNode* list = node->GetChildOfType(child_type, true);
  if (!list) return;
  for (const CMetaNode* child = list->m_pFirstChild; child; child = child->m_pNext) {
    if (const auto* category = dynamic_cast<const CMetaCatNode*>(child))
      codes.push_back({category->m_strDimCode, category->m_strCatCode});
  }
}

}  // namespace

// The list is borrowed, not owned. Without one the subset has no find or value conditions, since
// both are looked up through it.
CAdvSetDefinition::CAdvSetDefinition(CSetArray* set_list)
    : CSetDefinition(ADVANCED_SUBSET), set_list_(set_list) {}

// Starts without a list and without users to unregister, then lets the assignment do the work. The
// copy shares the source's list and is registered with the same finds, even when it is not itself
// an entry of that list.
CAdvSetDefinition::CAdvSetDefinition(const CAdvSetDefinition& source) : CAdvSetDefinition() {
  operator=(source);
}

// The finds hold this object's address as a user, so they must forget it before it goes.
CAdvSetDefinition::~CAdvSetDefinition() { UnregisterFromFinds(); }

// The used finds come as a vector of their own, so RemoveSet can change a find's users without
// disturbing the loop. The entries in order_ stay; ResetFindRestrict removes those as well.
void CAdvSetDefinition::UnregisterFromFinds() {
  for (CFindSetDefinition* find : GetUsedFindRestrictions()) find->RemoveSet(this);
}

// Leaves out the list and the registration with the finds, which the callers handle differently.
// The value travels as an index, so it means something only together with the list it counts in.
void CAdvSetDefinition::CopyConditions(const CAdvSetDefinition& other) {
  include_ = other.include_;
  exclude_ = other.exclude_;
  selected_value_ = other.selected_value_;
  order_ = other.order_;
  level_codes_ = other.level_codes_;
  include_codes_ = other.include_codes_;
  exclude_codes_ = other.exclude_codes_;
  include_paths_ = other.include_paths_;
  exclude_paths_ = other.exclude_paths_;
}

CAdvSetDefinition& CAdvSetDefinition::operator=(const CSetDefinition& other) {
  if (this == &other) return *this;
  // A source of another subset type gives its base part only; the conditions here then stay as
  // they are.
  CSetDefinition::operator=(other);
  const auto* source = dynamic_cast<const CAdvSetDefinition*>(&other);
  if (!source) return *this;
  // The find subsets this subset used before are dropped with its old conditions.
  UnregisterFromFinds();
  // The list changes only after the old finds were told, because they are found through the old
  // list. From here on the source's list is this subset's too, so the source's finds can take it
  // as a user.
  set_list_ = source->set_list_;
  CopyConditions(*source);
  for (CFindSetDefinition* find : source->GetUsedFindRestrictions()) find->AddSet(this);
  return *this;
}

bool CAdvSetDefinition::operator==(const CSetDefinition& other) const {
  const auto* source = dynamic_cast<const CAdvSetDefinition*>(&other);
  if (!source || !CSetDefinition::operator==(other)) return false;
  if (include_ != source->include_ || exclude_ != source->exclude_ ||
      selected_value_ != source->selected_value_) {
    return false;
  }
  // A snapshot keeps copies in a list of its own: what the subsets use is compared, not where
  // it lives.
  const CValueSetDefinition* value = SelectedValue();
  // The indexes were compared above; here the contents are, since the same index in two lists may
  // name different values.
  const CValueSetDefinition* other_value = source->SelectedValue();
  if ((value == nullptr) != (other_value == nullptr) || (value && !(*value == *other_value)))
    return false;
  // The used finds are compared pairwise in list order, and a different number of them makes the
  // subsets unequal. The sequence in order_ and the kept codes do not count.
  const CFindArray finds = GetUsedFindRestrictions();
  const CFindArray other_finds = source->GetUsedFindRestrictions();
  return std::ranges::equal(
      finds, other_finds,
      [](const CFindSetDefinition* a, const CFindSetDefinition* b) { return *a == *b; });
}

std::unique_ptr<CSetDefinition> CAdvSetDefinition::MakeCopy() const {
  return std::make_unique<CAdvSetDefinition>(*this);
}

// A copy that touches no other object: the base assignment is named explicitly so that this
// class's own, which shares the list and registers with the finds, does not run. Having no list,
// the copy finds no selected value although it keeps the index.
std::unique_ptr<CSetDefinition> CAdvSetDefinition::MakeSafeCopy() const {
  auto copy = std::make_unique<CAdvSetDefinition>();
  copy->CSetDefinition::operator=(*this);
  copy->CopyConditions(*this);
  return copy;
}

bool CAdvSetDefinition::NoRestrictions() const {
  if (!set_list_) return true;
  if (!CSetDefinition::NoRestrictions()) return false;
  return include_.empty() && exclude_.empty() && GetUsedFindRestrictions().empty() &&
         !SelectedValue();
}

// The finds of the list that search exactly one dimension, the one of this subset's root, whether
// this subset uses them or not. RestrictByFind and RemoveFindRestriction take their positions from
// this shorter list: if the first of three finds searches another dimension, the second has
// position 0 here.
CAdvSetDefinition::CFindArray CAdvSetDefinition::GetAllFindRestrictions() const {
  CFindArray applying;
  const ZVDSCategory* root = GetRootCatPtr();
  const std::string& root_dimension = GetRootCatCode().dimension_code;
  for (CFindSetDefinition* find : OfType<CFindSetDefinition>(set_list_, FIND_SUBSET)) {
    const std::vector<ZVDSCategory*>& dimensions = find->GetSearchDimensions();
    const auto& codes = find->GetSearchDimCodes();
    // A bound find is matched by dimension ID, one not yet bound by dimension code. A bound find
    // cannot apply while this subset's root is unbound.
    const bool applies = find->IsDefinitionComplete()
                             ? dimensions.size() == 1 && dimensions.front() && root &&
                                   dimensions.front()->GetDimensionID() == root->GetDimensionID()
                             : codes.size() == 1 && codes.front().dimension_code == root_dimension;
    if (applies) applying.push_back(find);
  }
  return applying;
}

CAdvSetDefinition::CValueArray CAdvSetDefinition::GetValueRestrictions() const {
  return OfType<CValueSetDefinition>(set_list_, VALUE_RESTRICTION_SUBSET);
}

CAdvSetDefinition::CFindArray CAdvSetDefinition::GetUsedFindRestrictions() const {
  CFindArray used;
  for (CFindSetDefinition* find : OfType<CFindSetDefinition>(set_list_, FIND_SUBSET)) {
    if (find->IsUsedBy(this)) used.push_back(find);
  }
  return used;
}

CValueSetDefinition* CAdvSetDefinition::SelectedValue() const {
  // The temporary vector goes at the end of the statement, but the definition it pointed to
  // belongs to the list and stays valid.
  return At(GetValueRestrictions(), selected_value_);
}

// With replace, the first entry of the kind is pointed at the new index and keeps its place in the
// sequence; without it, or when the kind has no entry yet, one is added at the end.
void CAdvSetDefinition::SetOrderEntry(SUBSET_RESTRICTION_TYPE kind, std::int32_t index,
                                      bool replace) {
  const auto same_kind = [kind](const CSubsetOrder& entry) { return entry.kind == kind; };
  if (const auto found = std::ranges::find_if(order_, same_kind); replace && found != order_.end())
    found->index = index;
  else
    order_.push_back({kind, index});
}

// Takes out the first equal entry and does nothing when there is none. The indexes of other
// entries are left for the caller to adjust.
void CAdvSetDefinition::RemoveOrderEntry(const CSubsetOrder& entry) {
  if (const auto found = std::ranges::find(order_, entry); found != order_.end())
    order_.erase(found);
}

void CAdvSetDefinition::RemoveOrderEntries(SUBSET_RESTRICTION_TYPE kind) {
  std::erase_if(order_, [kind](const CSubsetOrder& entry) { return entry.kind == kind; });
}

CSetDefinition::SET_STATUS CAdvSetDefinition::Include(ZVDSCategory* category) {
  SetDirty();
  include_.push_back(category);
  // The entry names the category by its place in include_: the third include gets index 2. A
  // category given twice is stored twice.
  order_.push_back({INCLUDE_RESTRICTION, static_cast<std::int32_t>(include_.size() - 1)});
  return SET_OK;
}

CSetDefinition::SET_STATUS CAdvSetDefinition::Exclude(ZVDSCategory* category) {
  SetDirty();
  exclude_.push_back(category);
  order_.push_back({EXCLUDE_RESTRICTION, static_cast<std::int32_t>(exclude_.size() - 1)});
  return SET_OK;
}

// An include is looked for before an exclude, so a category in both lists loses its include. One
// call removes one occurrence.
void CAdvSetDefinition::RemoveParentageCondition(ZVDSCategory* category) {
  SetDirty();
  const bool included = std::ranges::find(include_, category) != include_.end();
  std::vector<ZVDSCategory*>& list = included ? include_ : exclude_;
  const SUBSET_RESTRICTION_TYPE kind = included ? INCLUDE_RESTRICTION : EXCLUDE_RESTRICTION;
  const auto found = std::ranges::find(list, category);
  if (found == list.end()) return;
  const auto removed = static_cast<std::int32_t>(found - list.begin());
  list.erase(found);
  RemoveOrderEntry({kind, removed});
  // Later categories moved up by one, so their entries must follow. With includes A, B and C at 0,
  // 1 and 2, removing B drops entry 1 and turns C's entry from 2 into 1.
  for (CSubsetOrder& entry : order_) {
    if (entry.kind == kind && entry.index > removed) --entry.index;
  }
}

// Position -1 adds a copy of the find to the list; any other position edits the applying find
// there. The edit is made in place, so other subsets using that find see it too.
CSetDefinition::SET_STATUS CAdvSetDefinition::RestrictByFind(const CFindSetDefinition* find,
                                                             std::int32_t position) {
  SetDirty();
  if (!set_list_ || !find) return SET_NOTHING_FOUND;
  if (position == -1) {
    auto copy = std::make_unique<CFindSetDefinition>(*find);
    copy->AddSet(this);
    // The address is taken before the move empties copy; the object itself stays where it is when
    // the list takes it over.
    const CFindSetDefinition* added = copy.get();
    set_list_->push_back(std::move(copy));
    // The position can be told only once the copy is in the list. It is -1 when the find does not
    // search this subset's root dimension.
    const CFindArray applying = GetAllFindRestrictions();
    const auto place = std::ranges::find(applying, added);
    order_.push_back({FIND_RESTRICTION, place == applying.end()
                                            ? -1
                                            : static_cast<std::int32_t>(place - applying.begin())});
    return SET_OK;
  }
  CFindSetDefinition* target = At(GetAllFindRestrictions(), position);
  if (!target) return SET_NOTHING_FOUND;
  // Tested before AddSet below, which would make the find look used already and leave it without
  // an entry in order_.
  if (!target->IsUsedBy(this)) order_.push_back({FIND_RESTRICTION, position});
  if (target != find) {
    target->ApplyRestrictions(find->GetFlags(), find->GetSearchDimensions(), find->GetFindString(),
                              find->GetUserAlias());
  }
  target->AddSet(this);
  return SET_OK;
}

void CAdvSetDefinition::SetFindSelState(std::int32_t n, bool select) {
  SetDirty();
  CFindSetDefinition* find = At(OfType<CFindSetDefinition>(set_list_, FIND_SUBSET), n);
  if (!find) return;
  if (select) {
    if (find->IsUsedBy(this)) return;
    find->AddSet(this);
    order_.push_back({FIND_RESTRICTION, n});
  } else {
    RemoveOrderEntry({FIND_RESTRICTION, n});
    find->RemoveSet(this);
  }
}

// Ends this subset's use of the find but leaves the find in the list, where others may use it. As
// nothing leaves the list, the remaining find entries keep their indexes.
void CAdvSetDefinition::RemoveFindRestriction(std::int32_t n) {
  SetDirty();
  CFindSetDefinition* find = At(GetAllFindRestrictions(), n);
  if (!find) return;
  find->RemoveSet(this);
  RemoveOrderEntry({FIND_RESTRICTION, n});
}

void CAdvSetDefinition::ResetFindRestrict() {
  SetDirty();
  UnregisterFromFinds();
  RemoveOrderEntries(FIND_RESTRICTION);
}

// With replace and a value selected, that value is overwritten in the list, which changes it for
// each subset that chose it. Otherwise a copy is added to the list and selected here.
CSetDefinition::SET_STATUS CAdvSetDefinition::RestrictByValue(const CValueSetDefinition& value,
                                                              bool replace) {
  SetDirty();
  if (CValueSetDefinition* selected = SelectedValue(); replace && selected) {
    *selected = value;
    return SET_OK;
  }
  if (!set_list_) return SET_NOTHING_FOUND;
  // The count before the insertion is the index of the new value: with two values in the list, it
  // gets 2.
  const auto position = static_cast<std::int32_t>(GetValueRestrictions().size());
  set_list_->push_back(value.MakeCopy());
  selected_value_ = position;
  // An entry for the former value is redirected and so keeps its place in the sequence; only a
  // subset without one gets a new entry at the end.
  for (CSubsetOrder& entry : order_) {
    if (entry.kind == VALUE_RESTRICTION) entry.index = position;
  }
  if (GetPosition(VALUE_RESTRICTION, position) < 0) order_.push_back({VALUE_RESTRICTION, position});
  return SET_OK;
}

// Here -1 deselects, while any other index that names no value leaves the choice unchanged. The
// values in the list are not touched either way.
void CAdvSetDefinition::SetSelectedValueRestriction(std::int32_t n) {
  SetDirty();
  if (n == -1) {
    selected_value_ = -1;
    RemoveOrderEntries(VALUE_RESTRICTION);
  } else if (At(GetValueRestrictions(), n)) {
    selected_value_ = n;
    SetOrderEntry(VALUE_RESTRICTION, n, true);
  }
}

// Returns a copy, or a default value when none is selected, so changing the result does not change
// the list.
CValueSetDefinition CAdvSetDefinition::GetSelectedValueRestriction() const {
  const CValueSetDefinition* selected = SelectedValue();
  return selected ? *selected : CValueSetDefinition();
}

// Only the choices of other subsets stand in the way; this subset's own does not, as
// RemoveValueRestriction clears it.
bool CAdvSetDefinition::CanRemoveValue(std::int32_t n) const {
  for (CAdvSetDefinition* other : OfType<CAdvSetDefinition>(set_list_, ADVANCED_SUBSET)) {
    if (other != this && other->selected_value_ == n) return false;
  }
  return true;
}

// Takes value n out of the shared list and returns all that RestoreValueRestriction needs: the
// value, its place in the list and the former choice and sequence of each listed subset that is
// changed. An index naming no value returns an empty result.
CAdvSetDefinition::CRemovedValue CAdvSetDefinition::RemoveValueRestriction(std::int32_t n) {
  SetDirty();
  CRemovedValue removed;
  const CValueSetDefinition* value = At(GetValueRestrictions(), n);
  if (!value) return removed;
  const auto found = std::ranges::find_if(
      *set_list_, [value](const auto& definition) { return definition.get() == value; });
  removed.list_position = static_cast<std::size_t>(found - set_list_->begin());
  // Out of the list, kept by the caller: nothing in the list reaches it any more.
  removed.value = std::move(*found);
  set_list_->erase(found);
  // Every advanced subset of the list keeps naming the restriction it chose: those after the
  // removed one move up, and the one that chose it (this one) has none.
  for (CAdvSetDefinition* subset : OfType<CAdvSetDefinition>(set_list_, ADVANCED_SUBSET)) {
    // Also passes over subsets with no choice, whose index is -1. When value 1 goes, a choice of 0
    // stays, 1 becomes -1 and 2 becomes 1.
    if (subset->selected_value_ < n) continue;
    // Must be recorded before the lines below change the index and the sequence.
    removed.choices.push_back({subset, subset->selected_value_, subset->order_});
    if (subset->selected_value_ == n) {
      subset->selected_value_ = -1;
      subset->RemoveOrderEntries(VALUE_RESTRICTION);
    } else {
      subset->SetOrderEntry(VALUE_RESTRICTION, --subset->selected_value_, true);
    }
  }
  // The loop reaches listed subsets only; this one is cleared here even when it is not in the
  // list.
  selected_value_ = -1;
  RemoveOrderEntries(VALUE_RESTRICTION);
  return removed;
}

void CAdvSetDefinition::RestoreValueRestriction(CRemovedValue removed) {
  if (!set_list_ || !removed.value) return;
  // The list may have become shorter since the removal; the value then goes to its end.
  const std::size_t position = std::min(removed.list_position, set_list_->size());
  set_list_->insert(set_list_->begin() + static_cast<std::ptrdiff_t>(position),
                    std::move(removed.value));
  const std::vector<CAdvSetDefinition*> present =
      OfType<CAdvSetDefinition>(set_list_, ADVANCED_SUBSET);
  for (CRemovedValue::CChoice& choice : removed.choices) {
    // A subset may have been destroyed in the meantime, so its address is only compared with those
    // in the list until it is found there.
    if (std::ranges::find(present, choice.subset) == present.end()) continue;
    choice.subset->SetDirty();
    choice.subset->selected_value_ = choice.selected;
    choice.subset->order_ = std::move(choice.order);
  }
}

// Keeps the restriction's address and a copy of its state before an edit. Includes and excludes,
// like an index that names nothing, give an empty result, which RestoreEditedRestriction ignores.
CAdvSetDefinition::CEditedRestriction CAdvSetDefinition::KeepBeforeEdit(
    SUBSET_RESTRICTION_TYPE kind, std::int32_t n) const {
  CEditedRestriction kept;
  if (kind == VALUE_RESTRICTION)
    kept.restriction = At(GetValueRestrictions(), n);
  else if (kind == FIND_RESTRICTION)
    kept.restriction = At(GetAllFindRestrictions(), n);
  if (kept.restriction) kept.before = kept.restriction->MakeCopy();
  return kept;
}

void CAdvSetDefinition::RestoreEditedRestriction(const CEditedRestriction& edited) {
  if (!set_list_ || !edited.restriction || !edited.before) return;
  // Compares addresses without following the kept one, since the restriction may have left the
  // list after the edit.
  const bool listed = std::ranges::any_of(*set_list_, [&edited](const auto& definition) {
    return definition.get() == edited.restriction;
  });
  if (!listed) return;
  SetDirty();
  auto* find = dynamic_cast<CFindSetDefinition*>(edited.restriction);
  const auto* before = dynamic_cast<const CFindSetDefinition*>(edited.before.get());
  if (find && before) {
    // The users are the advanced subsets' own choice, not part of the edit.
    find->ApplyRestrictions(before->GetFlags(), before->GetSearchDimensions(),
                            before->GetFindString(), before->GetUserAlias());
  } else {
    *edited.restriction = *edited.before;
  }
}

void CAdvSetDefinition::RemoveRestriction(std::int32_t position) {
  if (position < 0 || static_cast<std::size_t>(position) >= order_.size()) return;
  SetDirty();
  // A copy, not a reference: the removals below erase from order_ and would leave a reference
  // dangling.
  const CSubsetOrder entry = order_[position];
  switch (entry.kind) {
    case INCLUDE_RESTRICTION:
    case EXCLUDE_RESTRICTION: {
      const auto& list = entry.kind == INCLUDE_RESTRICTION ? include_ : exclude_;
      if (entry.index >= 0 && static_cast<std::size_t>(entry.index) < list.size())
        RemoveParentageCondition(list[entry.index]);
      break;
    }
    case FIND_RESTRICTION: RemoveFindRestriction(entry.index); break;
    case VALUE_RESTRICTION:
      // Only the choice is dropped; the value itself stays in the list, unlike in
      // RemoveValueRestriction.
      if (At(GetValueRestrictions(), entry.index)) {
        selected_value_ = -1;
        RemoveOrderEntries(VALUE_RESTRICTION);
      }
      break;
  }
}

// Drops this subset's conditions and its use of the finds, while the finds and values themselves
// stay in the shared list.
void CAdvSetDefinition::ResetRestrictions() {
  CSetDefinition::ResetRestrictions();
  include_.clear();
  exclude_.clear();
  selected_value_ = -1;
  order_.clear();
  ResetFindRestrict();
}

// The place of a condition in the sequence, or -1 when it has none. Both kind and index must
// match, as each kind counts its own indexes.
std::int32_t CAdvSetDefinition::GetPosition(SUBSET_RESTRICTION_TYPE kind,
                                            std::int32_t index) const {
  const auto found = std::ranges::find(order_, CSubsetOrder{kind, index});
  return found == order_.end() ? -1 : static_cast<std::int32_t>(found - order_.begin());
}

std::string CAdvSetDefinition::GetRestrictionTitle(std::int32_t position) const {
  if (position < 0 || static_cast<std::size_t>(position) >= order_.size()) return {};
  const CSubsetOrder& entry = order_[position];
  switch (entry.kind) {
    case INCLUDE_RESTRICTION:
    case EXCLUDE_RESTRICTION: {
      const ZVDSCategory* category =
          At(entry.kind == INCLUDE_RESTRICTION ? include_ : exclude_, entry.index);
      return category ? category->GetTitle() : std::string();
    }
    case FIND_RESTRICTION: {
      const CFindSetDefinition* find = At(GetAllFindRestrictions(), entry.index);
      return find ? find->GetUserAlias() : std::string();
    }
    case VALUE_RESTRICTION: {
      const CValueSetDefinition* value = At(GetValueRestrictions(), entry.index);
      return value ? value->GetName() : std::string();
    }
  }
  return {};
}

std::vector<std::uint32_t> CAdvSetDefinition::GetContext() {
  std::vector<std::uint32_t> context;
  if (const CValueSetDefinition* value = SelectedValue()) {
    for (const ZVDSCategory* category : value->GetContextCats()) {
      if (category) context.push_back(category->GetCategoryID());
    }
  }
  return context;
}

const std::uint8_t* CAdvSetDefinition::GetSetExprPtr() {
  // The buffer belongs to the object and the terms below are appended, so it must be emptied or a
  // second call would repeat the first expression.
  Expression().RemoveAll();
  return GetAdvancedExpr();
}

void CAdvSetDefinition::FindExpr() {
  const CFindArray finds = GetUsedFindRestrictions();
  const bool several = finds.size() > 1;
  // Several matches each test the members term, kept in register 4, and are intersected.
  if (several) {
    Expression().Add(set_op::kToRegister);
    Expression().Add(std::uint8_t{4});
  }
  for (std::size_t i = 0; i < finds.size(); ++i) {
    if (several) {
      Expression().Add(set_op::kFromRegister);
      Expression().Add(std::uint8_t{4});
    }
    set_terms::FindCondition(Expression(), finds[i]->GetFindString(), finds[i]->GetFlags());
    // The first condition has nothing to be intersected with. Three finds give condition,
    // condition, intersection, condition, intersection, each condition preceded by a fetch of
    // register 4.
    if (several && i > 0) Expression().Add(set_op::kIntersection);
  }
}

// Appends the whole expression and returns its start, or null while the subset has no root.
// Without any level only the closing operators are written.
const std::uint8_t* CAdvSetDefinition::GetAdvancedExpr() {
  const std::uint32_t root = GetRootCatID();
  if (root == 0) return nullptr;
  CQueryByteArray& expression = Expression();
  // A level that is not there adds no term.
  std::vector<std::uint32_t> levels;
  for (const ZVDSCategory* level : GetLevelCats()) {
    if (level) levels.push_back(level->GetLevelID());
  }
  if (!levels.empty()) {
    const CValueSetDefinition* value = SelectedValue();
    if (value) {
      set_terms::ValueConstants(expression, value->GetRestrictionType(),
                                value->GetFirstBound().GetData());
    }
    expression.Add(set_op::kMembersAtLevel);
    expression.Add(root);
    // The last level supplies the members, so the levels must be held from upper to lower; those
    // before it are added as ancestors below.
    expression.Add(levels.back());
    FindExpr();
    set_terms::ExcludeTerms(expression, exclude_);
    set_terms::IncludeTerms(expression, include_);
    // Follows the exclude and include terms, so the value condition is placed after the members
    // have been settled by the others. Its constants had to come ahead of the members term.
    if (value) {
      set_terms::ValueCondition(expression, value->GetRestrictionType(),
                                value->GetFirstBound().GetData(),
                                value->GetSecondBound().GetData());
    }
    if (levels.size() > 1) {
      // The upper levels are the members' ancestors on those levels, joined with the members.
      expression.Add(set_op::kToRegister);
      expression.Add(std::uint8_t{0});
      // Each round fetches the members from register 0 again, and from the second on joins the
      // result with the ancestors so far. For levels 1, 2 and 3 that is ancestors on 1, ancestors
      // on 2, union; then the members and a last union.
      for (std::size_t i = 0; i + 1 < levels.size(); ++i) {
        expression.Add(set_op::kFromRegister);
        expression.Add(std::uint8_t{0});
        expression.Add(set_op::kAncestorsAtLevel);
        expression.Add(levels[i]);
        if (i > 0) expression.Add(set_op::kUnion);
      }
      expression.Add(set_op::kFromRegister);
      expression.Add(std::uint8_t{0});
      expression.Add(set_op::kUnion);
    }
  }
  expression.Add(set_op::kCloseSubset);
  expression.Add(set_op::kClose);
  expression.Add(set_op::kEnd);
  return expression.GetExprPtr();
}

// Entry i of paths and entry i of codes describe one category, which is looked up below its drill
// path. Lists of different length bind nothing and fail, whereas a category the cube does not have
// is skipped.
bool CAdvSetDefinition::BindCategories(ZVDSCube* cube, const std::vector<ContextIndptCode>& paths,
                                       const std::vector<ContextIndptCode>& codes, bool include) {
  if (paths.size() != codes.size()) return false;
  for (std::size_t i = 0; i < codes.size(); ++i) {
    ZVDSCategory* path =
        cube->GetCategoryNodeFromCode(paths[i].dimension_code, paths[i].category_code);
    ZVDSCategory* category =
        path ? path->GetCategoryNodeFromCode(codes[i].dimension_code, codes[i].category_code)
             : nullptr;
    if (!category) continue;
    if (include)
      Include(category);
    else
      Exclude(category);
  }
  return true;
}

void CAdvSetDefinition::UpdateDefinition(ZVDSCube* cube) {
  if (!cube || !cube->IsOpen() || IsDefinitionComplete()) return;
  UpdateRootCat(cube);
  if (!GetRootCatPtr()) return;
  // Bound anew from the codes alone, whatever an earlier attempt left.
  GetLevelCats().clear();
  include_.clear();
  exclude_.clear();
  // Include and Exclude add these entries again while binding, so old ones would be doubled. The
  // test relies on the order of the enumerators. The surviving entries stay in front and the new
  // ones follow them.
  std::erase_if(order_,
                [](const CSubsetOrder& entry) { return entry.kind <= EXCLUDE_RESTRICTION; });
  for (const ContextIndptCode& code : level_codes_) {
    ZVDSCategory* level = cube->GetCategoryFromLevelCode(code.dimension_code, code.category_code);
    // ReleaseCategories stores the label where a level has no code, so the kept text may be
    // either.
    if (!level) level = cube->GetCategoryFromLevelLabel(code.dimension_code, code.category_code);
    if (level) AddLevel(level);
  }
  // Left incomplete, the definition can be tried again by a later call, as the codes are still
  // there.
  if (GetLevelCats().empty()) {
    SetComplete(false);
    return;
  }
  if (!BindCategories(cube, include_paths_, include_codes_, true) ||
      !BindCategories(cube, exclude_paths_, exclude_codes_, false)) {
    SetComplete(false);
    return;
  }
  for (CFindSetDefinition* find : GetUsedFindRestrictions()) find->UpdateDefinition(cube);
  for (CValueSetDefinition* value : GetValueRestrictions()) value->UpdateDefinition(cube);
  SetComplete(true);
}

// Exchanges the bound categories for codes from which UpdateDefinition can bind them again.
void CAdvSetDefinition::ReleaseCategories() {
  // While the definition is incomplete its codes are the source still to be bound, so they must
  // not be overwritten from lists that may be empty.
  if (IsDefinitionComplete()) {
    level_codes_.clear();
    for (const ZVDSCategory* level : GetLevelCats()) {
      const std::string code = level->GetLevelCode();
      level_codes_.push_back({level->GetDimCode(), code.empty() ? level->GetLevelLabel() : code});
    }
    KeepCodes(include_, include_paths_, include_codes_);
    KeepCodes(exclude_, exclude_paths_, exclude_codes_);
  }
  // The matching entries in order_ stay until UpdateDefinition replaces them.
  include_.clear();
  exclude_.clear();
  CSetDefinition::ReleaseCategories();
}

// Writes the two parallel lists that BindCategories reads, one path and one code for each
// category. Clearing them first keeps repeated releases from piling up entries.
void CAdvSetDefinition::KeepCodes(const std::vector<ZVDSCategory*>& categories,
                                  std::vector<ContextIndptCode>& paths,
                                  std::vector<ContextIndptCode>& codes) {
  paths.clear();
  codes.clear();
  for (ZVDSCategory* category : categories) {
    const ZVDSCategory* path = category->GetDrillPath();
    paths.push_back({path->GetDimCode(), path->GetCatCode()});
    codes.push_back({category->GetDimCode(), category->GetCatCode()});
  }
}

// Reads names and codes only; a node of another class changes nothing. The codes are appended, and
// each level takes the dimension code of the set node.
void CAdvSetDefinition::ExtractMetadata(CMetaSetNode* node, ZVDSCube*) {
  const auto* advanced = dynamic_cast<const CMetaAdvancedSetNode*>(node);
  if (!advanced) return;
  SetTitle(advanced->m_strSetName);
  SetUserAlias(advanced->m_strAlias);
  SetRootCat(advanced->m_strDimCode, "");
  if (const CMetaNode* levels = advanced->GetChildOfType(kMetaLevels, true)) {
    for (const CMetaNode* child = levels->m_pFirstChild; child; child = child->m_pNext) {
      if (const auto* level = dynamic_cast<const CMetaLevelNode*>(child))
        level_codes_.push_back({advanced->m_strDimCode, level->m_strLevelCode});
    }
  }
  ReadCodes(advanced, kMetaSetIncludeDrillPaths, include_paths_);
  ReadCodes(advanced, kMetaSetExcludeDrillPaths, exclude_paths_);
  ReadCodes(advanced, kMetaSetIncludeCats, include_codes_);
  ReadCodes(advanced, kMetaSetExcludeCats, exclude_codes_);
  // Nothing is bound yet, and UpdateDefinition passes over a definition marked complete.
  SetComplete(false);
}
