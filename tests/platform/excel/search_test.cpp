// Find steps from a cell and wraps; Replace answers whether it replaced.
#include <gtest/gtest.h>

#include "excel_fixture.h"

namespace excel_test {
namespace {

using namespace ole;

// Searches a small sheet whose cells hold a word in text and inside formulas, in two spellings of
// case. SetUp fills the cells before each test, and Walk feeds each hit back to Find as the next
// starting point, collecting addresses until the first one returns.
class SearchTest : public EachVersion {
protected:
  void SetUp() override {
    Cell("B2").SetValue("=ZVQuery(GetWB(), \"Sales\")");
    Cell("D2").SetValue("Sales");
    Cell("A3").SetValue("=ZVQueryLabel(GetWB(), \"sales\")");
    Cell("C9").SetValue(42);
  }

  // The addresses Find visits from the start of the used range until it comes back.
  std::vector<std::string> Walk(const std::string& what, bool match_case) {
    // The used range is A2:D9, so its first cell, A2, is blank and the search begins with B2.
    XlRange used = sheet_.UsedRange();
    std::vector<std::string> visited;
    XlRange hit = used.Find(what, nullptr, match_case);
    // The limit of ten ends the loop if Find never comes back to its first hit.
    while (!hit.IsNull() && visited.size() < 10) {
      const std::string address = hit.Address();
      if (!visited.empty() && address == visited.front()) break;
      visited.push_back(address);
      hit = used.Find(what, &hit, match_case);
    }
    return visited;
  }
};

TEST_P(SearchTest, FindWalksByRowsFromAfterTheFirstCellAndWraps) {
  using V = std::vector<std::string>;
  EXPECT_EQ(Walk("=ZVQ", true), (V{"$B$2", "$A$3"}));
  EXPECT_EQ(Walk("Sales", true), (V{"$B$2", "$D$2"}));
  EXPECT_EQ(Walk("sales", false), (V{"$B$2", "$D$2", "$A$3"}));
  EXPECT_EQ(Walk("42", true), (V{"$C$9"}));
  EXPECT_EQ(Walk("absent", false), V{});

  // The range's first cell is searched last.
  XlRange block = sheet_.Range("B2", "D2");
  EXPECT_EQ(block.Find("Sales", nullptr, true).Address(), "$D$2");
}

TEST_P(SearchTest, ReplaceAnswersWhetherItReplaced) {
  // Changes B2 and D2 but not A3, whose "sales" differs in case. Nothing is left to match, so the
  // same call then answers false.
  EXPECT_TRUE(sheet_.UsedRange().Replace("Sales", "Costs", true));
  EXPECT_EQ(Cell("B2").Formula().AsBStr().Text(), "=ZVQuery(GetWB(), \"Costs\")");
  EXPECT_EQ(TextOf("D2"), "Costs");
  EXPECT_EQ(Cell("A3").Formula().AsBStr().Text(), "=ZVQueryLabel(GetWB(), \"sales\")");
  EXPECT_FALSE(sheet_.UsedRange().Replace("Sales", "Costs", true));
  EXPECT_TRUE(Cell("A3").Replace("SALES", "x", false));
  EXPECT_EQ(Cell("A3").Formula().AsBStr().Text(), "=ZVQueryLabel(GetWB(), \"x\")");
}

ZV_FOR_EACH_VERSION(SearchTest);

}  // namespace
}  // namespace excel_test
