/*
 * Checks how targets are built from a packed list, what a target reads from its own entry, how a
 * link text is split and moved to a preferred folder, and how quotes are doubled for a filter. A
 * helper joins the fields of each entry. No cube is opened: the connection numbers are made up and
 * the server pointer is null.
 */
#include "drillthrough/drill_target.h"

#include <gtest/gtest.h>

#include "drillthrough/cube_target.h"
#include "drillthrough/desktop_report_target.h"
#include "drillthrough/report_writer_target.h"

namespace {

// Puts a separator after each field and takes the last one off, so an empty last field still
// leaves a trailing separator. Needs at least one field, as pop_back on an empty string is
// undefined.
std::string Entry(std::initializer_list<const char*> fields) {
  std::string entry;
  for (const char* field : fields) entry += std::string(field) + '\x1C';
  entry.pop_back();
  return entry;
}

// The first field is the kind: 1, 3, 6 and 2 yield targets, while 4, 0, 5, 7, -3 and the empty
// record between doubled separators yield none.
TEST(DrillTargetFactory, MakesTheKindsThatRunInTheListsOrderAndSkipsTheOthers) {
  const std::string list =
      "\x1E" + Entry({"1", "2", "a.tlr"}) + "\x1E\x1E" + Entry({"4", "1", "m.mac"}) + "\x1E" +
      Entry({"3", "1", "c.mdc"}) + "\x1E" + Entry({"0", "1", "z"}) + "\x1E" +
      Entry({"5", "1", "y"}) + "\x1E" + Entry({"7", "1", "x"}) + "\x1E" + Entry({"-3", "1", "w"}) +
      "\x1E" + Entry({"6", "1", "l.mdc"}) + "\x1E" + Entry({"2", "3", "r.zvr"}) + "\x1E";
  CDrillTargetFactory factory;
  const auto targets = factory.CreateTargetList(list, 9, nullptr, nullptr);
  ASSERT_EQ(targets->size(), 4u);
  EXPECT_TRUE(dynamic_cast<CReportWriterTarget*>((*targets)[0].get()));
  EXPECT_TRUE(dynamic_cast<CCubeTarget*>((*targets)[1].get()));
  EXPECT_TRUE(dynamic_cast<CCubeTarget*>((*targets)[2].get()));
  EXPECT_TRUE(dynamic_cast<CDesktopReportTarget*>((*targets)[3].get()));
  EXPECT_EQ((*targets)[2]->GetIdentifier(), "l.mdc");
  EXPECT_TRUE(factory.CreateTargetList("", 9, nullptr, nullptr)->empty());
}

TEST(DrillTarget, ReadsItsFieldsAndBuildsThePropertyLines) {
  struct Case {
    std::string entry;
    std::string description;
    std::string name;
    std::vector<std::string> lines;
  };
  // A property counts when a separator follows it: "Cube=x" does, the closing "Report=r" and "B=2"
  // do not. The first counted value becomes the name, and scope 9 prints an empty scope.
  const Case cases[] = {
      {Entry({"3", "1", "c.mdc", "", "Cube=x", "Path:=y", ""}),
       "",
       "x",
       {"Type:\tHexabloc", "Cube:\tx", "Path:\ty", "Scope:\tCube"}},
      {Entry({"1", "2", "a.tlr", "Revenue", "Report=r"}),
       "Revenue",
       "",
       {"Type:\tTavirel Report", "Scope:\tMeasure"}},
      {Entry({"6", "3", "l", "d", "A=1", "B=2"}),
       "d",
       "1",
       {"Type:\tEssbase linked partition", "A:\t1", "Scope:\tCell"}},
      {Entry({"2", "9", "b.zvr", "d", ""}), "d", "", {"Type:\tZorvane Report", "Scope:\t"}},
      {Entry({"2", "3", "b.zvr"}), "", "", {}},
  };
  for (const Case& c : cases) {
    CCubeTarget target(c.entry, 1, nullptr, nullptr);
    EXPECT_EQ(target.GetDescription(), c.description) << c.entry;
    EXPECT_EQ(target.GetName(), c.name) << c.entry;
    EXPECT_EQ(*target.GetProperties(), c.lines) << c.entry;
    EXPECT_FALSE(target.IsDefault());
  }
}

TEST(LinkInfo, SplitsTheLinkAndMovesItsFileToTheTargetLocation) {
  CLinkInfo plain("a.tlr\tu\nfilter\nmore", "info", nullptr);
  EXPECT_EQ(plain.GetTarget(), "a.tlr");
  EXPECT_EQ(plain.GetFirstExtra(), "u");
  EXPECT_EQ(plain.GetSecondExtra(), "info");
  EXPECT_EQ(plain.GetDrillContext(), "filter\nmore");
  CLinkInfo no_line("only context", "", nullptr);
  EXPECT_EQ(no_line.GetTarget(), "");
  EXPECT_EQ(no_line.GetDrillContext(), "only context");

  CDrillThroughPreferences preferences;
  preferences.SetReplaceDefaultTargetLocation(1);
  struct Case {
    std::string location;
    std::string link;
    std::string target;
  };
  // The location replaces the folder and keeps the file name, adding a separator if it has none; a
  // remote name or an empty location leaves the target alone.
  const Case cases[] = {
      {"D:\\rep", "C:\\x\\a.tlr\nf", "D:\\rep\\a.tlr"},
      {"/srv/rep/", "C:\\x\\a.tlr\tu\nf", "/srv/rep/a.tlr"},
      {"D:\\rep", "ZVDSRemote;s;c.mdc\nf", "ZVDSRemote;s;c.mdc"},
      {"", "C:\\x\\a.tlr\nf", "C:\\x\\a.tlr"},
  };
  for (const Case& c : cases) {
    preferences.SetTargetLocationPath(&c.location);
    EXPECT_EQ(CLinkInfo(c.link, "", &preferences).GetTarget(), c.target) << c.link;
  }
}

// Doubling is not repeatable: a pair that is already doubled becomes four quotes, so a text must
// pass through once.
TEST(ReportWriterFilter, DoublesEveryQuoteOnce) {
  EXPECT_EQ(DoubleQuotes("[REG].[\"N\"\"O\"]"), "[REG].[\"\"N\"\"\"\"O\"\"]");
  EXPECT_EQ(DoubleQuotes(""), "");
}

}  // namespace
