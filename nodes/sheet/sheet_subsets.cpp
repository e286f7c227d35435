// The sheet's subset list: creating, editing, saving and deleting subset definitions, rebuilding
// the places the crosstab shows them, and the lists the navigator's subset tree is filled from.
//
// A definition leaves the list before it is destroyed, so that an advanced subset going never
// reaches a definition already gone when it unregisters from its find subsets.
#include <algorithm>
#include <string>

#include "nodes/cube/node_status.h"
#include "nodes/cube/nodes_module.h"
#include "nodes/cube/zvds_category.h"
#include "nodes/cube/zvds_cube.h"
#include "nodes/sets/adv_set_definition.h"
#include "nodes/sets/find_set_definition.h"
#include "nodes/sets/set_node.h"
#include "nodes/sheet/sheet_manager.h"

// Keeps the sheet's list of subset definitions, which owns them, in step with the set nodes shown
// on the two axes; the two are matched by title. A new definition goes through the edit dialog
// first and enters the list only once accepted. Changes rebuild the nodes on both axes first, and
// a separate UpDate then draws the crosstab, so several rebuilds can share one redraw. Advanced
// subsets are given the address of the list itself and are rebuilt when a find subset they use
// changes.
template <class Definition>
std::vector<Definition*> CSheetManager::SetsOfType(CSetDefinition::SUBSET_TYPE type) const {
  std::vector<Definition*> found;
  for (const std::unique_ptr<CSetDefinition>& definition : set_list_) {
    // Both the type tag and the class must match, so the result holds no null. The pointers are
    // borrowed and last only as long as the list keeps their entries.
    if (definition->GetType() != type) continue;
    if (auto* typed = dynamic_cast<Definition*>(definition.get())) found.push_back(typed);
  }
  return found;
}

CSetDefinition* CSheetManager::SetDefinitionFromID(std::int32_t id) {
  CSetDefinition* definition = ole::HandleTable::Instance().Find<CSetDefinition>(id);
  // A handle can resolve to a definition that this sheet does not hold, so the pointer is also
  // looked for in the list. Anything not listed here comes back as null.
  const bool listed = std::ranges::any_of(
      set_list_, [definition](const auto& entry) { return entry.get() == definition; });
  return definition && listed ? definition : nullptr;
}

void CSheetManager::ClearSetList() {
  while (!set_list_.empty()) {
    // Moving the entry out leaves `last` to destroy it at the end of each pass, after pop_back. A
    // destructor that walks the list then meets only the entries that remain.
    std::unique_ptr<CSetDefinition> last = std::move(set_list_.back());
    set_list_.pop_back();
  }
}

void CSheetManager::CopySetArray(const CSheetManager& other) {
  // The source must be another sheet, since this first step empties the sheet's own list.
  ClearSetList();
  for (const std::unique_ptr<CSetDefinition>& definition : other.set_list_) {
    // Copies are added in the source's order, so index i names the same definition in both lists.
    // The pairing loop below depends on it.
    set_list_.push_back(definition->MakeSafeCopy());
  }
  // Collected only after every copy is in place, because an advanced subset may stand before or
  // after the find subsets it uses.
  const std::vector<CFindSetDefinition*> finds =
      SetsOfType<CFindSetDefinition>(CSetDefinition::FIND_SUBSET);
  for (std::size_t i = 0; i < set_list_.size(); ++i) {
    auto* copy = dynamic_cast<CAdvSetDefinition*>(set_list_[i].get());
    const auto* source = dynamic_cast<const CAdvSetDefinition*>(other.set_list_[i].get());
    if (!copy || !source) continue;
    // The copy is pointed at this sheet's list, and each copied find subset is then told to swap
    // the source advanced subset for its copy. Without this the copies would stay tied to the
    // other sheet's definitions.
    copy->SetArrayPtr(&set_list_);
    for (CFindSetDefinition* find : finds) find->Replace(source, copy);
  }
}

void CSheetManager::AddSetDefinition(std::unique_ptr<CSetDefinition> definition) {
  // Taken before the move, which leaves `definition` null. OnAddSet then runs with the definition
  // already in the list.
  CSetDefinition* added = definition.get();
  set_list_.push_back(std::move(definition));
  OnAddSet(added);
}

void CSheetManager::CheckSetDefinitions() {
  for (const std::unique_ptr<CSetDefinition>& definition : set_list_) {
    if (definition->GetType() != CSetDefinition::VALUE_RESTRICTION_SUBSET)
      OnRefreshSet(definition.get());
  }
}

void CSheetManager::EnsureSetTitleUnique(CSetDefinition* definition) {
  // Only an empty title is filled in. A definition that already has one keeps it, even if another
  // subset has the same.
  if (!definition || !definition->GetTitle().empty()) return;
  const std::string alias = definition->GetUserAlias();
  const std::string base =
      !alias.empty() ? alias : FormatNodesString(IDS_DEFAULT_SUBSET_TITLE, {"1"});
  const auto taken = [&](const std::string& title) {
    return std::ranges::any_of(set_list_, [&](const auto& other) {
      // The definition is left out of the comparison, so this works both for one already listed
      // and for one about to be added.
      return other.get() != definition && other->GetTitle() == title;
    });
  };
  std::string candidate = base;
  for (std::int64_t n = 1; taken(candidate); ++n) {
    // Each candidate is built from the base, not from the last candidate, so numbers do not pile
    // up. If the base is taken, it is tried with 1, then with 2, and so on.
    candidate = FormatNodesString(IDS_UNIQUE_SUBSET_TITLE, {base, std::to_string(n)});
  }
  definition->SetTitle(candidate);
  // The alias follows the title, so a numbered title also shows up where the alias is displayed,
  // as in GetSetDefinitionInfo.
  definition->SetUserAlias(candidate);
}

void CSheetManager::EnsureSetTitleUnique(std::int32_t index) {
  if (index < 0 || static_cast<std::size_t>(index) >= set_list_.size()) return;
  EnsureSetTitleUnique(set_list_[index].get());
}

std::string CSheetManager::GetDfltAdvSetTitle() {
  // The counter is raised before use: at 2 it gives a title with 3, and the next call gives 4.
  return FormatNodesString(IDS_DEFAULT_SUBSET_TITLE, {std::to_string(++subset_counter_)});
}

CSetDefinition::SET_STATUS CSheetManager::CreateSubset(win::HWND parent, ZVDSCube* cube,
                                                       std::unique_ptr<CSetDefinition> definition) {
  // The dialog runs while the definition is still outside the list. Any status but acceptance
  // destroys it on return, with nothing to take out again.
  const CSetDefinition::SET_STATUS status = EditSubset(parent, cube, definition.get());
  if (status != CSetDefinition::SET_ACCEPTED) return status;
  // Labels name their subset by title: a new subset takes one no other subset has.
  EnsureSetTitleUnique(definition.get());
  AddSetDefinition(std::move(definition));
  return status;
}

CSetDefinition::SET_STATUS CSheetManager::CreateParentage(win::HWND parent,
                                                          ZVDSCategory* category) {
  if (!category) return CSetDefinition::SET_NOTHING_FOUND;
  auto definition = std::make_unique<CSetDefinition>(CSetDefinition::PARENTAGE_SUBSET);
  definition->SetRootCat(category);
  // The cube is the root of the category's own tree; the cast gives null if that root is not a
  // cube.
  return CreateSubset(parent, dynamic_cast<ZVDSCube*>(category->GetRootNode()),
                      std::move(definition));
}

CSetDefinition::SET_STATUS CSheetManager::CreateFind(win::HWND parent, ZVDSCube* cube) {
  return CreateSubset(parent, cube, std::make_unique<CFindSetDefinition>());
}

CSetDefinition::SET_STATUS CSheetManager::CreateAdvanced(win::HWND parent, ZVDSCube* cube,
                                                         ZVDSCategory* category) {
  auto definition = std::make_unique<CAdvSetDefinition>(&set_list_);
  // Set as an alias, not a title: on acceptance EnsureSetTitleUnique takes the alias as its base
  // and makes the title from it.
  definition->SetUserAlias(GetDfltAdvSetTitle());
  if (category && !category->IsMeasure(false)) definition->SetRootCat(category->GetDimensionRoot());
  CreateSubset(parent, cube, std::move(definition));
  // Returned whatever the dialog's outcome, so callers cannot tell acceptance from cancelling by
  // it.
  return CSetDefinition::SET_OK;
}

bool CSheetManager::RebuildUsersOf(CFindSetDefinition* find, ZVDSCube* cube) {
  bool rebuilt = false;
  for (CAdvSetDefinition* advanced :
       SetsOfType<CAdvSetDefinition>(CSetDefinition::ADVANCED_SUBSET)) {
    // Only the axes are rebuilt here. The result tells the caller whether there is anything to
    // redraw.
    if (!find->IsUsedBy(advanced)) continue;
    UpdateSetsInSheet(advanced->GetTitle(), advanced, cube);
    rebuilt = true;
  }
  return rebuilt;
}

CSetDefinition::SET_STATUS CSheetManager::EditSubset(win::HWND parent, ZVDSCube* cube,
                                                     CSetDefinition* definition) {
  if (!definition) return CSetDefinition::SET_NOTHING_FOUND;
  // Kept from before the dialog, which may change the definition: the nodes on the axes still
  // carry the old title and are found by it.
  const std::string title = definition->GetTitle();
  const CSetDefinition::SET_STATUS status = EditSubsetDialog(parent, cube, definition);
  if (status == CSetDefinition::SET_ACCEPTED) {
    SetSheetDirty(true);
    UpdateSetsInSheet(title, definition, cube);
    // Advanced subsets built on this find subset are rebuilt before the single UpDate below, so
    // one redraw shows them all.
    if (auto* find = dynamic_cast<CFindSetDefinition*>(definition)) RebuildUsersOf(find, cube);
    CheckSetDefinitions();
    UpDate(cube, nullptr, false);
  } else if (status == CSetDefinition::SET_DIALOG_CANCELLED) {
    --subset_counter_;
  }
  return status;
}

CSetDefinition::SET_STATUS CSheetManager::SaveSubset(CSetDefinition* definition) {
  if (!definition) return CSetDefinition::SET_NOTHING_FOUND;
  std::unique_ptr<CSetDefinition> copy = definition->MakeCopy();
  // The copy is still outside the list here. A copy that already carries a title keeps it.
  EnsureSetTitleUnique(copy.get());
  AddSetDefinition(std::move(copy));
  if (auto* advanced = dynamic_cast<CAdvSetDefinition*>(definition)) {
    // The dialog goes on with a fresh advanced subset.
    *advanced = CAdvSetDefinition(&set_list_);
    advanced->SetUserAlias(GetDfltAdvSetTitle());
  }
  SetSheetDirty(true);
  // Nothing is redrawn on this path, so the undo step that UpDate would otherwise take is taken
  // here.
  UpdateUnDo();
  return CSetDefinition::SET_OK;
}

bool CSheetManager::DeleteSetDefinition(CSetDefinition* definition, ZVDSCube* cube) {
  const auto found = std::ranges::find_if(
      set_list_, [definition](const auto& entry) { return entry.get() == definition; });
  bool removed = false;
  const auto* util = dynamic_cast<const CUtilSetDefinition*>(definition);
  if (found == set_list_.end()) {
    // Not this sheet's: nothing is deleted.
  } else if (definition->GetType() == CSetDefinition::FIND_SUBSET && util && util->IsUsedByAny()) {
    // A find subset still in use is refused: it stays in the list and the method returns false.
    DisplayFindWarning();
  } else {
    NodeArray shown;
    GetSetNodePtrs(shown, definition->GetTitle());
    OPTIONS answer = DELETE_SUBSETS;
    // The user is asked only if the subset is on an axis. With no nodes shown, DELETE_SUBSETS
    // stands and the definition goes without a question or a redraw. An answer other than delete
    // or break keeps everything.
    if (!shown.empty()) answer = DeleteBreakAbortSubsets();
    const bool redraw = answer == DELETE_SUBSETS && !shown.empty();
    if (redraw) {
      // The labels go while the definition still exists, since DeleteSubset is handed it. Each
      // axis is passed its own suppression setting.
      CLabelManager::DeleteSubset(definition, GetRootNode(kColumnAxis), cube, GetSuppressColumns());
      CLabelManager::DeleteSubset(definition, GetRootNode(kRowAxis), cube, GetSuppressRows());
    } else if (answer == BREAK_SUBSETS) {
      BreakSetNodes(shown);
    }
    if (answer == DELETE_SUBSETS || answer == BREAK_SUBSETS) {
      std::unique_ptr<CSetDefinition> gone = std::move(*found);
      // `found` dates from the top of the method, so nothing called in between may add or remove
      // list entries. `gone` destroys the definition at the end of this block, before the redraw.
      set_list_.erase(found);
      removed = true;
    }
    // Drawn once the definition is gone too: the undo step the update takes is then the whole
    // deletion, and Undo brings back the subsets with their definition.
    if (redraw) UpDate(cube, nullptr, false);
  }
  CheckSetDefinitions();
  UpdateUnDo();
  return removed;
}

void CSheetManager::GetSetNodePtrs(NodeArray& nodes, const std::string& title) {
  NodeArray subsets;
  GetLabelsOfType(BaseTypeNode::kSetNode, subsets, true, true);
  for (BaseTypeNode* node : subsets) {
    // An empty title matches every set node. Matches are appended, and what the array already held
    // stays.
    if (title.empty() || node->GetTitle() == title) nodes.push_back(node);
  }
}

bool CSheetManager::UpdateSetsInSheet(const std::string& title, CSetDefinition* definition,
                                      ZVDSCube* cube) {
  GetRootNode(kColumnAxis)->UpdateSets(title, definition, cube);
  GetRootNode(kRowAxis)->UpdateSets(title, definition, cube);
  // Done once both axes have been rebuilt, since a subset may stand on either.
  MakeCrossTabSquare();
  return true;
}

void CSheetManager::MakeCrossTabSquare() {
  MakeSquare(true);
  MakeSquare(false);
}

void CSheetManager::UpdateAdvSetsWhichUse(CFindSetDefinition* find, ZVDSCube* cube) {
  // The sheet is redrawn only if at least one advanced subset was rebuilt.
  if (find && RebuildUsersOf(find, cube)) UpDate(cube, nullptr, false);
}

void CSheetManager::UpdateAllSubsetsInReport(ZVDSCube* cube) {
  for (const std::unique_ptr<CSetDefinition>& definition : set_list_) {
    // Every definition is rebuilt, changed or not, unlike in UpdateSets. The redraw is left to the
    // caller.
    UpdateSetsInSheet(definition->GetTitle(), definition.get(), cube);
  }
}

void CSheetManager::UpdateSets(ZVDSCube* cube) {
  if (cube && cube->IsOpen()) {
    for (const std::unique_ptr<CSetDefinition>& definition : set_list_) {
      // A value restriction is never on an axis; its advanced subsets bind it.
      if (definition->GetType() == CSetDefinition::VALUE_RESTRICTION_SUBSET) continue;
      // An incomplete definition is first updated against the cube and then rebuilt; a complete
      // one is rebuilt only if dirty.
      if (!definition->IsDefinitionComplete()) {
        definition->UpdateDefinition(cube);
      } else if (!definition->IsDirty()) {
        continue;
      }
      // UpDate must not be called from here: it reaches this method through WriteCrosstab and
      // would call itself again.
      UpdateSetsInSheet(definition->GetTitle(), definition.get(), cube);
    }
  }
  CheckSetDefinitions();
}

std::int32_t CSheetManager::GetSetFlags(ZVDSCube* cube, CSetDefinition* definition,
                                        std::int32_t* flags) {
  if (!flags || !definition) return CSetDefinition::SET_NOTHING_FOUND;
  *flags = 0;
  // Evaluated before the results flag is read. Without a cube, the flag tells of whatever results
  // the definition already holds.
  if (cube) definition->EvaluateSet(cube);
  if (definition->ContainsResults()) *flags |= kSetHasResults;
  // A lone definition does not set this flag; a second entry of any type does.
  if (set_list_.size() > 1) *flags |= kSheetHasSubsets;
  switch (definition->GetType()) {
    case CSetDefinition::PARENTAGE_SUBSET: *flags |= kParentageSet; break;
    case CSetDefinition::FIND_SUBSET: *flags |= kFindSet; break;
    case CSetDefinition::ADVANCED_SUBSET: *flags |= kAdvancedSet; break;
    default: break;
  }
  NodeArray shown;
  GetSetNodePtrs(shown, definition->GetTitle());
  if (!shown.empty()) *flags |= kSetShown;
  return kStatusOk;
}

std::int32_t CSheetManager::GetSetDefinitionInfo(ZVDSCube* cube, NodeInfoList& subsets) {
  for (const std::unique_ptr<CSetDefinition>& entry : set_list_) {
    CSetDefinition* definition = entry.get();
    // Value restrictions are skipped, so positions in the output can differ from those in the
    // list: for find, value restriction, advanced, the last is entry 2 in the list but 1 in the
    // output.
    if (definition->GetType() == CSetDefinition::VALUE_RESTRICTION_SUBSET) continue;
    std::string title = definition->GetUserAlias();
    if (!definition->IsDefinitionComplete()) {
      switch (definition->GetType()) {
        case CSetDefinition::PARENTAGE_SUBSET:
          title = NodesString(IDS_INCOMPLETE_PARENTAGE_SUBSET);
          break;
        case CSetDefinition::FIND_SUBSET: title = NodesString(IDS_INCOMPLETE_FIND_SUBSET); break;
        case CSetDefinition::ADVANCED_SUBSET:
          title = NodesString(IDS_INCOMPLETE_ADVANCED_SUBSET);
          break;
        default: title = NodesString(IDS_INCOMPLETE_SUBSET); break;
      }
    }
    std::int32_t flags = 0;
    // With a cube, this evaluates every definition listed, so filling the tree costs one
    // evaluation per subset.
    GetSetFlags(cube, definition, &flags);
    subsets.ids.push_back(definition->GetHandle());
    subsets.titles.push_back(std::move(title));
    subsets.flags.push_back(flags);
  }
  return kStatusOk;
}

std::int32_t CSheetManager::GetSetResultInfo(ZVDSCube* cube, CSetDefinition* definition,
                                             NodeInfoList& members) {
  // Cleared before the checks, so a failed call leaves empty lists and not the members of an
  // earlier one.
  members = {};
  if (!definition || !cube) return CSetDefinition::SET_NOTHING_FOUND;
  definition->EvaluateSet(cube);
  for (const CSetDefinition::CSetResult& result : definition->GetSet()) {
    // Results hold category ids, not nodes, so each is looked up again in the cube.
    ZVDSCategory* category = cube->GetCategoryNodeFromID(result.category_id);
    if (!category) {
      // A member the cube no longer has names no node.
      members.ids.push_back(ole::kNoHandle);
      members.titles.push_back(result.title);
      members.flags.push_back(0);
      continue;
    }
    auto* parent = dynamic_cast<ZVDSCategory*>(category->GetParent());
    // A parent that is not a category gives an empty string, and the title then ends in the bare
    // separator: "Paris - France" under a category, "Paris - " otherwise.
    const std::string parent_title =
        parent ? parent->GetExtendedCatTitle(BaseTypeNode::kCube) : std::string();
    std::int32_t flags =
        category->CountChildren(BaseTypeNode::kCategory) > 0 ? kMemberHasChildren : 0;
    if (category->IsCalculated()) flags |= kMemberCalculated;
    // The three arrays run in parallel, so each pass adds exactly one entry to each, as the branch
    // for a missing category does too.
    members.ids.push_back(category->GetNodeID());
    members.titles.push_back(category->GetTitle() + " - " + parent_title);
    members.flags.push_back(flags);
  }
  return kStatusOk;
}
