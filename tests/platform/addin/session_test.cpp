// The add-in's start against the server, and the worksheet functions its query formulas call.
#include <gtest/gtest.h>

#include "addin_fixture.h"

namespace addin_test {
namespace {

using ::testing::ElementsAre;

// The three cases differ in the number handed to SetExcelVersion (9, 8, 7), and Excel 95 alone
// expects no command bar call. Whole vectors are compared, so a call in another order or an extra
// one fails too.
TEST(AddInStart, ReachesTheServerByProgIdAndHandsOverPumpVersionAndFilterBar) {
  const struct {
    excel::Version version;
    std::vector<std::string> calls;
  } cases[] = {
      {excel::Version::kExcel2000,
       {"MainWindowHandle=1", "CreateServer()", "AttachDataPump(pump)", "SetExcelVersion(9)",
        "AttachExcel8CommandBar(Zorvane Filter)"}},
      {excel::Version::kExcel97,
       {"MainWindowHandle=1", "CreateServer()", "AttachDataPump(pump)", "SetExcelVersion(8)",
        "AttachExcel8CommandBar(Zorvane Filter)"}},
      {excel::Version::kExcel95,
       {"MainWindowHandle=1", "CreateServer()", "AttachDataPump(pump)", "SetExcelVersion(7)"}},
  };
  RegisterFakeServer();
  for (const auto& c : cases) {
    State().calls.clear();
    {
      // The session lives in an inner block so that its destruction happens inside the loop, where
      // its effect on the recorded calls can be checked.
      addin::AddInSession session(c.version);
      session.Connect();
      EXPECT_EQ(State().calls, c.calls);
      EXPECT_EQ(session.FilterBar() != nullptr, c.version != excel::Version::kExcel95);
      // Clearing just before the block ends leaves only the calls made by the session's destructor
      // for the check below.
      State().calls.clear();
    }
    EXPECT_THAT(State().calls, ElementsAre("DetachDataPump()"));
  }
}

// Nothing here calls RegisterFakeServer: the test needs the server's class to be unregistered when
// it runs.
TEST(AddInStart, WithoutTheServersRegistrationSaysSo) {
  addin::AddInSession session(excel::Version::kExcel2000);
  try {
    session.Connect();
    FAIL() << "connected to nothing";
  } catch (const addin::CommandError& e) {
    EXPECT_STREQ(e.what(),
                 "the server is not registered: no class for ValtraneZVXLSrv.Application");
  }
}

class QueryFunctionTest : public AddInTest {
protected:
  // Each call overwrites A1, and Find's result is dereferenced unchecked, so entering the formula
  // must leave a cell there.
  const excel::CellValue& Enter(const std::string& formula) {
    Sheet().Enter({1, 1}, ole::Variant(formula));
    return Sheet().Cells().Find({1, 1})->value;
  }
};

TEST_F(QueryFunctionTest, ZVQueryAsksTheServerAndShowsAFailingStatusAsItsText) {
  EXPECT_EQ(Enter("=ZVQuery(GetWB(), \"Sales\", \"ctx\", \"Units\", \"cached\", \"USD\")").AsR8(),
            1234.5);
  // GetWB() is the formula's first argument, but the recorded call has its workbook, Book1, in
  // fourth place.
  EXPECT_THAT(State().calls, ElementsAre("ZVQ(Sales,ctx,Units,Book1,cached,USD)"));
  EXPECT_EQ(Enter("=ZVQuery(GetWB(), \"Sales\", \"ctx\", \"Bad\", \"!8\", \"\")").Text(),
            "status8");
}

TEST_F(QueryFunctionTest, ZVQueryLabelAsksTheServerAndShowsAFailingStatusAsItsText) {
  EXPECT_EQ(
      Enter("=ZVQueryLabel(GetWB(), \"Sales\", \"Region\", \"CA\", \"Canada\")").Text(),
      "Label CA");
  EXPECT_THAT(State().calls, ElementsAre("ZVQLabel(Sales,Region,CA,Book1,Canada)"));
  EXPECT_EQ(
      Enter("=ZVQueryLabel(GetWB(), \"Sales\", \"Region\", \"none\", \"!5\")").Text(),
      "status5");
}

TEST_F(QueryFunctionTest, AFormulaWithTheWrongArgumentsShowsValueErrorWithoutAskingTheServer) {
  // The first formula passes three arguments where the test above passes six; the second passes
  // six instead of five.
  for (const char* formula : {"=ZVQuery(GetWB(), \"Sales\", \"ctx\")",
                              "=ZVQueryLabel(GetWB(), \"a\", \"b\", \"c\", \"d\", \"e\")"}) {
    EXPECT_EQ(excel::ShownText(Enter(formula)), "#VALUE!") << formula;
  }
  EXPECT_TRUE(State().calls.empty());
}

}  // namespace
}  // namespace addin_test
