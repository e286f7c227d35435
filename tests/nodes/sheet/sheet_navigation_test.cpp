// Navigating the sales cube's category tree from a sheet by node IDs, and the categories that
// define a crosstab cell.
#include <gtest/gtest.h>

#include "nodes/support/sheet_fixture.h"
#include "ole/ole_exception.h"

namespace {

using namespace nodes_test;

// Exercises a sheet against an open sales cube. For navigation, a category is turned into its node
// ID through the cube, and the sheet fills a reused list whose titles, IDs and flags run in
// parallel. For cells, labels are laid on the axes and the sheet updated first, since the answer
// depends on the finished layout. The sheet then returns the category IDs behind a column and row,
// with the measure reported apart.
class SheetNavigation : public SheetTest {
protected:
  // Looks the node up anew on each call, so the ID belongs to the tree open at that moment. The
  // category must exist, as the result is used unchecked.
  std::int32_t Id(std::uint32_t category) {
    return cube_->GetCategoryNodeFromID(category)->GetNodeID();
  }
  std::int32_t Flags(std::uint32_t category) {
    std::int32_t flags = 0;
    EXPECT_EQ(sheet_.GetNodeInfo(Id(category), nullptr, &flags), 0);
    return flags;
  }

  CSheetManager::NodeInfoList nodes_;
};

TEST_F(SheetNavigation, AncestorsChildrenParentsAndSiblings) {
  // Ancestors run from the dimension's top down to the nearest parent, without the node itself, so
  // only the last carries kDirectParent here.
  ASSERT_EQ(sheet_.GetAncestors(Id(kJanuary2023), nodes_), 0);
  EXPECT_EQ(nodes_.titles, (std::vector<std::string>{"Time", "2023", "Q1 2023"}));
  EXPECT_EQ(nodes_.ids.front(), Id(kTime));
  EXPECT_EQ(nodes_.flags.back() & CSheetManager::kDirectParent, CSheetManager::kDirectParent);
  EXPECT_EQ(nodes_.flags.front() & CSheetManager::kDirectParent, 0);
  // A dimension's top has no ancestors: the call still succeeds, and it clears the three entries
  // left by the call before.
  ASSERT_EQ(sheet_.GetAncestors(Id(kTime), nodes_), 0);
  EXPECT_TRUE(nodes_.ids.empty());

  ASSERT_EQ(sheet_.GetChildren(Id(kCamping), nodes_), 0);
  EXPECT_EQ(nodes_.titles, (std::vector<std::string>{"Tents", "Stoves"}));
  EXPECT_EQ(nodes_.flags, (std::vector<std::int32_t>{0xE0, 0xE0}));
  EXPECT_EQ(nodes_.ids.size(), 2u);

  // A month's other parent is the alternate path of all months.
  ASSERT_EQ(sheet_.GetParents(Id(kJanuary2023), true, nodes_), 0);
  EXPECT_EQ(nodes_.titles, (std::vector<std::string>{"All months"}));
  EXPECT_EQ(nodes_.flags, (std::vector<std::int32_t>{CSheetManager::kNonRollup}));
  // With false the list holds the parent on the path GetAncestors followed; with true, only the
  // others.
  ASSERT_EQ(sheet_.GetParents(Id(kJanuary2023), false, nodes_), 0);
  EXPECT_EQ(nodes_.titles, (std::vector<std::string>{"Q1 2023"}));
  ASSERT_EQ(sheet_.GetParents(Id(k2023), true, nodes_), 0);
  EXPECT_TRUE(nodes_.titles.empty());

  // Snow gear is Winter's only child.
  ASSERT_EQ(sheet_.GetSiblings(Id(kSnowGear), nodes_, false), 0);
  EXPECT_TRUE(nodes_.ids.empty());
  // The last argument decides whether the node itself is listed among its siblings.
  ASSERT_EQ(sheet_.GetSiblings(Id(kSnowGear), nodes_, true), 0);
  EXPECT_EQ(nodes_.ids, (std::vector<std::int32_t>{Id(kSnowGear)}));
  ASSERT_EQ(sheet_.GetSiblings(Id(kCamping), nodes_, false), 0);
  EXPECT_EQ(nodes_.titles, (std::vector<std::string>{"Hiking", "Winter"}));
}

TEST_F(SheetNavigation, NodeFlags) {
  const struct {
    std::uint32_t category;
    std::int32_t flags;
  } cases[] = {
      {kTime, 0x60},         // children; other dimensions beside it
      {kJanuary2023, 0xA4},  // two parents, siblings, below its dimension's top
      {kAllMonths, 0xE8},    // an alternate drill path
      {kSnowGear, 0xC0},     // an only child
      {kMargin, 0xB0},       // calculated
  };
  for (const auto& test : cases) EXPECT_EQ(Flags(test.category), test.flags) << test.category;
  std::string title;
  ASSERT_EQ(sheet_.GetNodeInfo(Id(kAustria), &title, nullptr), 0);
  // The title holds Ö as the single byte D6, not as UTF-8. The escape ends there because "s" is no
  // hex digit.
  EXPECT_EQ(title, "\xD6sterreich");
}

TEST_F(SheetNavigation, ContextNodesAreFlaggedAsInTheContext) {
  ASSERT_EQ(sheet_.GetContextInfo(nodes_), 0);
  EXPECT_EQ(nodes_.titles,
            (std::vector<std::string>{"Time", "All products", "World", "All channels", "Revenue"}));
  for (const std::int32_t flags : nodes_.flags) EXPECT_TRUE(flags & CSheetManager::kInContext);
}

TEST_F(SheetNavigation, IdsOfNoLiveCategoryOfTheSheetsCubeAreRefused) {
  auto other = OpenSample("sales.mdc");
  // Must be taken before the cube is reopened below; afterwards Id would give the new tree's ID,
  // which is valid.
  const std::int32_t stale = Id(kTents);
  std::uint16_t connection = 0;
  ASSERT_EQ(cube_->Open(session_.handle(), connection, "", ""), 0);  // a new tree
  const std::int32_t refused[] = {0, -1, 0x7FFFFFFF, stale,
                                  other->GetCategoryNodeFromID(kTents)->GetNodeID()};
  for (const std::int32_t id : refused) {
    try {
      sheet_.GetChildren(id, nodes_);
      ADD_FAILURE() << id << " was accepted";
    } catch (const ole::DispatchException& refusal) {
      EXPECT_EQ(refusal.Code(), 3);
      EXPECT_EQ(refusal.Description(), "Invalid node ID (pointer).");
    }
  }
  // The same category is accepted through its new ID, so the refusals came from the IDs and not
  // from the category.
  EXPECT_EQ(sheet_.GetChildren(Id(kTents), nodes_), 0);
}

class CellContext : public SheetTest {
protected:
  // Takes the column first, unlike Shown, which takes the row first. It also overwrites measure_
  // and code_, so check those after calling it.
  std::vector<std::uint32_t> Context(std::int32_t column, std::int32_t row) {
    std::vector<std::uint32_t> ids;
    EXPECT_EQ(sheet_.GetCellContext(column, row, cube_.get(), ids, measure_, code_), 0);
    return ids;
  }
  std::uint32_t measure_ = 0;
  std::string code_;
};

TEST_F(CellContext, LabelsAndTheContextForTheDimensionsTheyLeaveOpen) {
  ASSERT_EQ(sheet_.Init(cube_.get(), true), 0);
  ASSERT_EQ(Update(), 0);
  const struct {
    std::int32_t column, row;
    // Open dimensions come first, then the column label's category, then the row label's, then a
    // closing 0. For column 3, row 3 that is World and Channels, then Camping, then 2023.
    std::vector<std::uint32_t> ids;
  } cases[] = {
      {3, 3, {kWorld, kChannels, kCamping, k2023, 0}},   // a data cell
      {3, 1, {kTime, kWorld, kChannels, kCamping, 0}},   // a column label
      {1, 4, {kProducts, kWorld, kChannels, k2024, 0}},  // a row label
      {9, 9, {kTime, kProducts, kWorld, kChannels, 0}},  // outside
  };
  for (const auto& test : cases) {
    EXPECT_EQ(Context(test.column, test.row), test.ids) << test.column << "," << test.row;
    EXPECT_EQ(measure_, kRevenue);
    EXPECT_EQ(code_, "REV");
  }
}

TEST_F(CellContext, TheRowLabelsMeasureWins) {
  AddLevel(kRowAxis, {kCost});
  AddLevel(kRowAxis, {kNorway});
  AddLevel(kColumnAxis, {kRevenue});
  AddLevel(kColumnAxis, {kCamping});
  ASSERT_EQ(Update(), 0);
  // Two levels on each axis put the first data cell at column 3, row 3. Both axes name a measure,
  // and neither measure appears among the IDs.
  EXPECT_EQ(Context(3, 3), (std::vector<std::uint32_t>{kTime, kChannels, kCamping, kNorway, 0}));
  EXPECT_EQ(measure_, kCost);
  EXPECT_EQ(code_, "COST");
}

TEST_F(CellContext, SuppressedRowsAreNotCounted) {
  // No snowshoes are sold in the United States: with suppression the first row is Canada's.
  AddLevel(kRowAxis, {kUnitedStates, kCanada});
  AddLevel(kColumnAxis, {kSnowshoes});
  sheet_.SetSuppressRows(true);
  ASSERT_EQ(Update(), 0);
  // Stops the test if the United States row is still shown, since the context below would then be
  // checked for the wrong row.
  ASSERT_EQ(sheet_.Shown(2, 1), "Canada");
  EXPECT_EQ(Context(2, 2), (std::vector<std::uint32_t>{kTime, kChannels, kSnowshoes, kCanada, 0}));
}

}  // namespace
