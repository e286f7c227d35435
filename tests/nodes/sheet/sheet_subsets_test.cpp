// The sheet's subset list on the sales cube: titles made unique, subsets created, saved, edited
// and deleted through the subset dialog of the test sheet, the navigator's lists, snapshots and
// hand-overs of a sheet with subsets, and the update cycle's binding and rebuilding.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "nodes/sets/adv_set_definition.h"
#include "nodes/sets/find_set_definition.h"
#include "nodes/sets/value_set_definition.h"
#include "nodes/sheet/undo_sheet.h"
#include "nodes/support/sheet_fixture.h"
#include "nodes/support/subsets.h"
#include "xmltr/meta/meta_category_nodes.h"
#include "xmltr/meta/meta_set_nodes.h"

namespace {

using namespace nodes_test;

// The fixture works on the inherited sheet_ and cube_. Its helpers put definitions in the sheet's
// list and lay them out on the axes, and each test then reads the list, the printed labels or what
// the sheet recorded.
class SheetSubsets : public SheetTest {
protected:
  ZVDSCategory* Cat(std::uint32_t id) { return cube_->GetCategoryNodeFromID(id); }
  template <class Definition>
  Definition* Add(std::unique_ptr<Definition> definition) {
    // The raw pointer is taken before the move, which empties the unique_ptr. The list owns the
    // definition from here on, so the pointer returned is good only while the definition stays in
    // the list.
    Definition* added = definition.get();
    sheet_.GetSetDefinitions().push_back(std::move(definition));
    return added;
  }
  CFindSetDefinition* AddFind(const std::string& text) {
    // The same text serves as both string arguments, and the search covers the products dimension
    // alone.
    return Add(std::make_unique<CFindSetDefinition>(
        find_flag::kContains, std::vector<ZVDSCategory*>{Cat(kProducts)}, text, text, nullptr));
  }
  // An advanced subset of the products at the product level, in the sheet's list.
  CAdvSetDefinition* AddAdvanced(const std::string& title) {
    // The definition is given the sheet's own list because it picks its find subsets out of that
    // list by index, as SetFindSelState(0, true) does in the tests.
    auto advanced = std::make_unique<CAdvSetDefinition>(&sheet_.GetSetDefinitions());
    advanced->SetTitle(title);
    advanced->SetRootCat(Cat(kProducts));
    advanced->AddLevel(Cat(210));
    return Add(std::move(advanced));
  }
  // Regions across the columns with the subset below each, Time and its years down the rows.
  void ShowLines(CSetDefinition* lines) {
    ShowSubset(lines);
    ASSERT_EQ(Labels(), kWithLines);
  }
  // A failed ASSERT returns from this helper only, so the calling test runs on with whatever
  // layout was reached.
  void ShowSubset(CSetDefinition* subset) {
    // Both axes are emptied first so that a layout from an earlier call in the same test does not
    // carry over. Init then supplies Time and its years for the rows.
    Root(kRowAxis)->RemoveAllChildren();
    Root(kColumnAxis)->RemoveAllChildren();
    ASSERT_EQ(sheet_.Init(cube_.get(), true), 0);
    // Init's own column labels make way for the two regions, while its row labels stay.
    Root(kColumnAxis)->RemoveAllChildren();
    AddLevel(kColumnAxis, {kEurope, kNorthAmerica});
    ASSERT_EQ(Update(), 0);
    // One drop places the subset below both regions. ShowLines reads the labels straight after it,
    // with no further Update.
    ASSERT_EQ(sheet_.DropOnto(64, 2, 1, subset, cube_.get()), 0);
  }
  std::vector<std::string> Titles() {
    std::vector<std::string> titles;
    for (const auto& definition : sheet_.GetSetDefinitions()) {
      titles.push_back(definition->GetTitle());
    }
    return titles;
  }

  // Each # stands for a data cell. A region spans its two products and is printed in the first
  // column of the span only, which leaves the second blank.
  static constexpr const char* kWithLines =
      " | Europe |  | North America\n"
      " | Camping | Hiking | Camping | Hiking\n"
      "Time | # | # | # | #\n2023 | # | # | # | #\n2024 | # | # | # | #\n";
};

// The wanted title is the alias, or "Subset 1" without one. If it is taken, " - 1", " - 2" and so
// on are tried: with "Top 10" and "Top 10 - 1" in the list, the alias "Top 10" becomes "Top 10 -
// 2". A suffixed title alone does not block its base, so "Top 10 - 1" leaves "Top 10" free.
TEST_F(SheetSubsets, SavedSubsetsTakeTitlesNoOtherHas) {
  const struct {
    std::vector<const char*> taken;
    const char* alias;
    const char* title;
  } cases[] = {
      {{}, "", "Subset 1"},
      {{"Subset 1"}, "", "Subset 1 - 1"},
      {{"Subset 1", "Subset 1 - 1"}, "", "Subset 1 - 2"},
      {{"Top 10", "Top 10 - 1"}, "Top 10", "Top 10 - 2"},
      {{"Top 10 - 1"}, "Top 10", "Top 10"},
      {{"top 10"}, "Top 10", "Top 10"},  // titles compare exactly
  };
  for (const auto& test : cases) {
    // Titles saved by the previous case would otherwise count as taken in this one.
    sheet_.ClearSetList();
    for (const char* title : test.taken) {
      Add(EvaluatedSubset(*cube_, title, "PROD", {"CAMP"}));
    }
    CSetDefinition untitled(CSetDefinition::PARENTAGE_SUBSET);
    untitled.SetUserAlias(test.alias);
    // Both records are reset after the list is filled, so that the checks below see the effect of
    // this save alone.
    sheet_.dirty = false;
    sheet_.added.clear();
    ASSERT_EQ(sheet_.SaveSubset(&untitled), CSetDefinition::SET_OK);
    const CSetDefinition& saved = *sheet_.GetSetDefinitions().back();
    EXPECT_EQ(saved.GetTitle(), test.title) << test.alias;
    EXPECT_EQ(saved.GetUserAlias(), test.title);
    EXPECT_EQ(untitled.GetTitle(), "");  // the copy is titled, not the definition given
    // What is announced is the copy the list owns, not the caller's definition.
    EXPECT_EQ(sheet_.added, std::vector<CSetDefinition*>{sheet_.GetSetDefinitions().back().get()});
    EXPECT_TRUE(sheet_.dirty);
  }
  // Two untitled definitions saved one after the other.
  sheet_.ClearSetList();
  CSetDefinition untitled(CSetDefinition::PARENTAGE_SUBSET);
  // The same object can be saved twice because saving leaves it untitled. The second save finds
  // "Subset 1" taken by the first and gets the suffix.
  sheet_.SaveSubset(&untitled);
  sheet_.SaveSubset(&untitled);
  EXPECT_EQ(Titles(), (std::vector<std::string>{"Subset 1", "Subset 1 - 1"}));
  EXPECT_EQ(sheet_.SaveSubset(nullptr), CSetDefinition::SET_NOTHING_FOUND);
}

TEST_F(SheetSubsets, CreatedSubsetsAreKeptAndAnnouncedWhenAccepted) {
  // A cancelled advanced dialog gives its number back.
  sheet_.subset_answer = CSetDefinition::SET_DIALOG_CANCELLED;
  // CreateAdvanced returns SET_OK for a cancelled dialog and for an accepted one alike, so only
  // the list and the counter tell whether a subset was kept.
  EXPECT_EQ(sheet_.CreateAdvanced(win::kNoWindow, cube_.get(), Cat(kCamping)),
            CSetDefinition::SET_OK);
  EXPECT_EQ(sheet_.GetSubsetCounter(), 0);
  EXPECT_TRUE(sheet_.GetSetDefinitions().empty());

  sheet_.subset_answer = CSetDefinition::SET_ACCEPTED;
  CAdvSetDefinition* edited = nullptr;
  // The hook notes the address of the definition the dialog worked on, to show below that this
  // very object is kept and not a copy of it.
  sheet_.subset_edit = [&](CSetDefinition& definition) {
    edited = dynamic_cast<CAdvSetDefinition*>(&definition);
  };
  EXPECT_EQ(sheet_.CreateAdvanced(win::kNoWindow, cube_.get(), Cat(kCamping)),
            CSetDefinition::SET_OK);
  ASSERT_EQ(sheet_.GetSetDefinitions().size(), 1u);
  auto* advanced = dynamic_cast<CAdvSetDefinition*>(sheet_.GetSetDefinitions()[0].get());
  ASSERT_NE(advanced, nullptr);
  EXPECT_EQ(advanced, edited);
  EXPECT_EQ(advanced->GetUserAlias(), "Subset 1");  // the number the cancelled one gave back
  // Camping was given, but an advanced subset is rooted at Products, the category above it.
  EXPECT_EQ(advanced->GetRootCatPtr(), Cat(kProducts));
  EXPECT_EQ(advanced->GetArrayPtr(), &sheet_.GetSetDefinitions());
  EXPECT_EQ(sheet_.added, std::vector<CSetDefinition*>{advanced});
  EXPECT_TRUE(sheet_.IsUpdated());

  // A measure gives no root; a refused find dialog keeps nothing.
  sheet_.CreateAdvanced(win::kNoWindow, cube_.get(), Cat(kRevenue));
  // The subset is kept even without a root, and it takes the number 2.
  EXPECT_EQ(sheet_.GetSetDefinitions().back()->GetRootCatPtr(), nullptr);
  // For the find dialog SET_OK is not an acceptance. CreateFind passes the dialog's answer on,
  // unlike CreateAdvanced, and the list stays at two.
  sheet_.subset_answer = CSetDefinition::SET_OK;
  EXPECT_EQ(sheet_.CreateFind(win::kNoWindow, cube_.get()), CSetDefinition::SET_OK);
  EXPECT_EQ(sheet_.GetSetDefinitions().size(), 2u);
  sheet_.subset_answer = CSetDefinition::SET_ACCEPTED;
  EXPECT_EQ(sheet_.CreateFind(win::kNoWindow, cube_.get()), CSetDefinition::SET_ACCEPTED);
  EXPECT_EQ(sheet_.CreateParentage(win::kNoWindow, Cat(kCamping)), CSetDefinition::SET_ACCEPTED);
  // Without a category nothing is added: the four definitions counted next are two advanced
  // subsets, one find subset and one parentage subset.
  EXPECT_EQ(sheet_.CreateParentage(win::kNoWindow, nullptr), CSetDefinition::SET_NOTHING_FOUND);
  ASSERT_EQ(sheet_.GetSetDefinitions().size(), 4u);
  // A parentage subset is rooted at the given category itself, not at the one above it.
  EXPECT_EQ(sheet_.GetSetDefinitions()[3]->GetRootCatPtr(), Cat(kCamping));
  EXPECT_EQ(sheet_.added.size(), 4u);
  // The advanced subsets carry counter numbers. The find and parentage subsets start from "Subset
  // 1", find it taken and get the suffixes 1 and 2.
  EXPECT_EQ(Titles(),
            (std::vector<std::string>{"Subset 1", "Subset 2", "Subset 1 - 1", "Subset 1 - 2"}));
}

TEST_F(SheetSubsets, SavingAnAdvancedSubsetStartsAFreshOne) {
  // This find subset is entry 0 of the list, which the working definition selects below.
  AddFind("t");
  // The working definition refers to the sheet's list but is not in it. Saving appends a copy that
  // keeps the root and the find restriction.
  CAdvSetDefinition working(&sheet_.GetSetDefinitions());
  working.SetRootCat(Cat(kProducts));
  working.SetUserAlias(sheet_.GetDfltAdvSetTitle());
  working.SetFindSelState(0, true);
  ASSERT_EQ(sheet_.SaveSubset(&working), CSetDefinition::SET_OK);
  auto* saved = dynamic_cast<CAdvSetDefinition*>(sheet_.GetSetDefinitions().back().get());
  ASSERT_NE(saved, nullptr);
  EXPECT_EQ(saved->GetTitle(), "Subset 1");
  EXPECT_EQ(saved->GetUsedFindRestrictions().size(), 1u);
  EXPECT_EQ(saved->GetRootCatPtr(), Cat(kProducts));
  // Unlike a plain definition, which saving leaves as it was, the working one is emptied and given
  // the next number. It still refers to the sheet's list, so it can be filled and saved again.
  EXPECT_EQ(working.GetUserAlias(), "Subset 2");
  EXPECT_EQ(working.GetRootCatPtr(), nullptr);
  EXPECT_TRUE(working.GetUsedFindRestrictions().empty());
  EXPECT_EQ(working.GetArrayPtr(), &sheet_.GetSetDefinitions());
}

TEST_F(SheetSubsets, DeletingAShownSubsetAsksWhatBecomesOfIt) {
  CSetDefinition* lines = Add(EvaluatedSubset(*cube_, "Lines", "PROD", {"CAMP", "HIKE"}));
  ShowLines(lines);
  // An aborted deletion returns false and leaves the definition in the list.
  sheet_.delete_answer = ABORT_EDIT;
  EXPECT_FALSE(sheet_.DeleteSetDefinition(lines, cube_.get()));
  EXPECT_EQ(sheet_.GetSetDefinitions().size(), 1u);

  sheet_.delete_answer = BREAK_SUBSETS;
  EXPECT_TRUE(sheet_.DeleteSetDefinition(lines, cube_.get()));
  EXPECT_TRUE(sheet_.GetSetDefinitions().empty());
  EXPECT_FALSE(sheet_.ContainsSubset(Root(kColumnAxis)));
  ASSERT_EQ(Update(), 0);
  EXPECT_EQ(Labels(), kWithLines);  // the members stay, as plain labels

  // The first definition has left the list, so the second round needs a new one, laid out afresh
  // by ShowLines.
  lines = Add(EvaluatedSubset(*cube_, "Lines", "PROD", {"CAMP", "HIKE"}));
  ShowLines(lines);
  sheet_.delete_answer = DELETE_SUBSETS;
  EXPECT_TRUE(sheet_.DeleteSetDefinition(lines, cube_.get()));
  // Here the members go with the subset and only the regions remain. The labels are read without
  // an Update, so the deletion has already redrawn them.
  EXPECT_EQ(Labels(), " | Europe | North America\nTime | # | #\n2023 | # | #\n2024 | # | #\n");

  // A subset of another sheet, or none, is not deleted.
  const auto foreign = EvaluatedSubset(*cube_, "Lines", "PROD", {"CAMP"});
  EXPECT_FALSE(sheet_.DeleteSetDefinition(foreign.get(), cube_.get()));
  EXPECT_FALSE(sheet_.DeleteSetDefinition(nullptr, cube_.get()));
}

TEST_F(SheetSubsets, AFindSubsetInUseStays) {
  CFindSetDefinition* find = AddFind("t");
  CAdvSetDefinition* advanced = AddAdvanced("Advanced");
  advanced->SetFindSelState(0, true);
  // The refusal comes with one warning and leaves both definitions in the list.
  EXPECT_FALSE(sheet_.DeleteSetDefinition(find, cube_.get()));
  EXPECT_EQ(sheet_.find_warnings, 1);
  EXPECT_EQ(sheet_.GetSetDefinitions().size(), 2u);
  // Once the advanced subset is gone, the find subset may go; nothing shows it, so nobody asks.
  EXPECT_TRUE(sheet_.DeleteSetDefinition(advanced, cube_.get()));
  EXPECT_TRUE(sheet_.DeleteSetDefinition(find, cube_.get()));
  EXPECT_TRUE(sheet_.GetSetDefinitions().empty());
}

TEST_F(SheetSubsets, TheNavigatorsLists) {
  CSetDefinition* lines = Add(EvaluatedSubset(*cube_, "Lines", "PROD", {"CAMP", "HIKE"}));
  ShowLines(lines);
  std::int32_t flags = 0;
  ASSERT_EQ(sheet_.GetSetFlags(cube_.get(), lines, &flags), 0);
  EXPECT_EQ(flags, 0x1440);
  EXPECT_EQ(sheet_.GetSetFlags(cube_.get(), lines, nullptr), CSetDefinition::SET_NOTHING_FOUND);

  // A value restriction is listed nowhere; an unbound find subset is titled by its kind.
  Add(std::make_unique<CValueSetDefinition>());
  // The node names a dimension code, "NOPE", that matches nothing in the cube, so the find subset
  // stays unbound after its metadata is read.
  auto unbound = std::make_unique<CFindSetDefinition>();
  CMetaFindSetNode node;
  node.m_strSetName = "Found";
  node.m_strDimCode = "NOPE";
  unbound->ExtractMetadata(&node, cube_.get());
  CFindSetDefinition* find = Add(std::move(unbound));
  CSheetManager::NodeInfoList subsets;
  ASSERT_EQ(sheet_.GetSetDefinitionInfo(cube_.get(), subsets), 0);
  EXPECT_EQ(subsets.titles, (std::vector<std::string>{"", "Incomplete Find Subset"}));
  // The shown subset's entry has the bit 0x20 on top of the 0x1440 that GetSetFlags gave for it
  // above.
  EXPECT_EQ(subsets.flags, (std::vector<std::int32_t>{0x1460, 0x0220}));
  // The ids lead back to the definitions. Since the value restriction is skipped, index 1 here is
  // the third definition of the sheet's list, so the two must not be indexed alike.
  EXPECT_EQ(sheet_.SetDefinitionFromID(subsets.ids[0]), lines);
  EXPECT_EQ(sheet_.SetDefinitionFromID(subsets.ids[1]), find);

  CSheetManager::NodeInfoList members;
  ASSERT_EQ(sheet_.GetSetResultInfo(cube_.get(), lines, members), 0);
  EXPECT_EQ(members.titles,
            (std::vector<std::string>{"Camping - All products", "Hiking - All products"}));
  EXPECT_EQ(members.flags, (std::vector<std::int32_t>{0x0800, 0x0800}));
  // Members are identified by category node ids, not by definition handles, which is why
  // SetDefinitionFromID finds nothing for such an id below.
  EXPECT_EQ(members.ids[0], Cat(kCamping)->GetNodeID());

  // A handle of a definition that left the list, or of another kind of object, names nothing.
  const std::int32_t stale = subsets.ids[1];
  sheet_.DeleteSetDefinition(find, cube_.get());
  EXPECT_EQ(sheet_.SetDefinitionFromID(stale), nullptr);
  EXPECT_EQ(sheet_.SetDefinitionFromID(Cat(kCamping)->GetNodeID()), nullptr);
  const auto foreign = EvaluatedSubset(*cube_, "Other", "PROD", {"CAMP"});
  // This definition is alive and its handle is valid, but it was never in this sheet's list.
  EXPECT_EQ(sheet_.SetDefinitionFromID(foreign->GetHandle()), nullptr);
}

TEST_F(SheetSubsets, ASnapshotHoldsWhatTheSheetHolds) {
  CFindSetDefinition* find = AddFind("t");
  CAdvSetDefinition* advanced = AddAdvanced("Advanced");
  advanced->SetFindSelState(0, true);
  // The value restriction becomes a definition of its own in the sheet's list, hence three entries
  // in the snapshot: find, advanced and value.
  advanced->RestrictByValue(CValueSetDefinition(), false);

  CUndoSheet snapshot(cube_.get());
  // The base operator is named explicitly because CUndoSheet's own assignment hides it, and sheet_
  // is not a CUndoSheet.
  snapshot.CSheetManager::operator=(sheet_);
  EXPECT_TRUE(sheet_ == snapshot);
  ASSERT_EQ(snapshot.GetSetDefinitions().size(), 3u);
  auto* copied = dynamic_cast<CAdvSetDefinition*>(snapshot.GetSetDefinitions()[1].get());
  ASSERT_NE(copied, nullptr);
  // The copy must refer to the snapshot's list and to the find subset copied there. Still pointing
  // into the sheet, it would change along with the sheet's definitions.
  EXPECT_EQ(copied->GetArrayPtr(), &snapshot.GetSetDefinitions());
  EXPECT_EQ(copied->GetUsedFindRestrictions().size(), 1u);
  EXPECT_NE(copied->GetUsedFindRestrictions()[0], find);

  // A change to what the advanced subset uses shows.
  find->ApplyRestrictions(find->GetFlags(), find->GetSearchDimensions(), "u", "t");
  EXPECT_FALSE(sheet_ == snapshot);
  // The assignment the other way round restores the sheet, undoing the edit of the find subset.
  sheet_.CSheetManager::operator=(snapshot);
  EXPECT_TRUE(sheet_ == snapshot);

  // Handed over, the subsets work in the new sheet's list.
  GridSheet other(cube_.get());
  other.TakeSheet(&snapshot);
  EXPECT_TRUE(snapshot.GetSetDefinitions().empty());
  ASSERT_EQ(other.GetSetDefinitions().size(), 3u);
  EXPECT_EQ(dynamic_cast<CAdvSetDefinition*>(other.GetSetDefinitions()[1].get())->GetArrayPtr(),
            &other.GetSetDefinitions());
  // The comparison is with sheet_, which was restored from the snapshot, because the snapshot
  // itself is empty after the hand-over.
  EXPECT_TRUE(other == sheet_);
}

TEST_F(SheetSubsets, TheUpdateBindsAndRebuildsSubsets) {
  // A parentage subset read from a report: shown by its title, bound and filled by the update.
  auto read = std::make_unique<CSetDefinition>(CSetDefinition::PARENTAGE_SUBSET);
  CMetaParentageSetNode node;
  node.m_strSetName = "Lines";
  node.m_nQueryType = 0;
  // The cast relies on the kind asked for: a kMetaCategory child is a CMetaCatNode.
  auto* root = static_cast<CMetaCatNode*>(node.AddChild(kMetaCategory));
  root->m_strDimCode = "PROD";
  root->m_strCatCode = "PROD";
  read->ExtractMetadata(&node, cube_.get());
  CSetDefinition* lines = Add(std::move(read));
  // This definition has the title of the one read but is not in the sheet's list, and it holds
  // Camping only.
  const auto shown = EvaluatedSubset(*cube_, "Lines", "PROD", {"CAMP"});

  // A closed cube binds nothing, but the definitions are shown again.
  TestCube closed("closed");
  sheet_.UpdateSets(&closed);
  EXPECT_FALSE(lines->IsDefinitionComplete());
  EXPECT_EQ(sheet_.refreshed, std::vector<CSetDefinition*>{lines});

  ShowSubset(shown.get());
  ASSERT_EQ(Update(), 0);
  // The update matches the shown instance to the listed "Lines" and refills it from there: the
  // single Camping below each region becomes Camping, Hiking and Winter.
  EXPECT_TRUE(lines->IsDefinitionComplete());
  EXPECT_EQ(Labels(),
            " | Europe |  |  | North America\n"
            " | Camping | Hiking | Winter | Camping | Hiking | Winter\n"
            "Time | # | # | # | # | # | #\n2023 | # | # | # | # | # | #\n"
            "2024 | # | # | # | # | # | #\n");

  // Editing a find subset rebuilds the advanced subsets that use it where they are shown.
  CFindSetDefinition* find = AddFind("Tent");
  CAdvSetDefinition* advanced = AddAdvanced("Tents");
  advanced->SetFindSelState(0, true);
  ShowSubset(advanced);
  EXPECT_EQ(Labels(),
            " | Europe |  | North America\n"
            " | Ridge Tent 2P | Summit Tent 4P | Ridge Tent 2P | Summit Tent 4P\n"
            "Time | # | # | # | #\n2023 | # | # | # | #\n2024 | # | # | # | #\n");
  sheet_.subset_edit = [](CSetDefinition& definition) {
    // The cast holds because the only subset edited while this hook is set is the find subset.
    auto& edited = static_cast<CFindSetDefinition&>(definition);
    edited.ApplyRestrictions(edited.GetFlags(), edited.GetSearchDimensions(), "Pack", "Packs");
  };
  ASSERT_EQ(sheet_.EditSubset(win::kNoWindow, cube_.get(), find), CSetDefinition::SET_ACCEPTED);
  // No Update is called here: EditSubset itself has put the two packs in place of the two tents,
  // though the subset shown is the advanced one and not the one edited.
  EXPECT_EQ(Labels(),
            " | Europe |  | North America\n"
            " | Day Pack 20 L | Trek Pack 60 L | Day Pack 20 L | Trek Pack 60 L\n"
            "Time | # | # | # | #\n2023 | # | # | # | #\n2024 | # | # | # | #\n");
  EXPECT_EQ(sheet_.EditSubset(win::kNoWindow, cube_.get(), nullptr),
            CSetDefinition::SET_NOTHING_FOUND);
}

}  // namespace
