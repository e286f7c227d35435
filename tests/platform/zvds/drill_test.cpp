/*
 * Drives the drill-through calls of the zvds C interface against the sales sample cube and checks
 * the exact bytes, lengths and status codes they answer. The first tests share one fixture that
 * opens the unchanged sample; the last two edit a copy with SQL and open that, to see what the
 * loader refuses and how it joins categories to targets. A cell is described by a measure and a
 * list of category ids ended by 0. Expected lists are compared as strings of one type character
 * per entry, so a case checks both the choice of targets and their order.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "zvds/zvds.h"
#include "zvds_fixture.h"

namespace {

using zvds_test::CopyOfSample;
using zvds_test::Explanation;
using zvds_test::OpenCube;
using zvds_test::SamplePath;
using zvds_test::Session;

constexpr std::uint32_t kRevenue = 501;
constexpr std::uint32_t kCost = 502;

struct DrillList {
  std::uint16_t status = 0;
  std::uint16_t length = 0;
  std::uint16_t count = 0;
  std::string text;
};

// Takes the context by value so that the closing 0 can be appended without changing the caller's
// list. The buffer is filled with 0x7F rather than zeros, so an empty text shows that the call
// itself wrote a terminator at the start.
DrillList ListOf(std::uint16_t connection, std::uint32_t measure,
                 std::vector<std::uint32_t> context, std::uint16_t size = 4096) {
  context.push_back(0);
  std::vector<char> buffer(size + 1, '\x7F');
  DrillList list;
  list.status = zvdsGetDrillList(connection, measure, context.data(), size, buffer.data(),
                                 &list.length, &list.count);
  list.text = buffer.data();
  return list;
}

// The type fields of a drill list's entries, in order.
std::string Types(const std::string& list) {
  std::string types;
  std::size_t pos = 0;
  while (pos < list.size()) {
    types += list[pos];
    pos = list.find('\x1E', pos);
    // Without this break, incrementing npos would wrap to 0 and the scan would start over for
    // ever. A list that ends in 0x1E leaves the loop by its condition instead, with pos equal to
    // the size.
    if (pos == std::string::npos) break;
    ++pos;
  }
  return types;
}

// A copy of the sales cube changed by the statements.
std::string ChangedSample(const char* sql) {
  const std::string path = CopyOfSample("sales.mdc", "drill.mdc");
  sqlite3* db = nullptr;
  // EXPECT rather than ASSERT, because a fatal gtest assertion can only stand in a function that
  // returns void.
  EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
  return path;
}

class DrillTest : public ::testing::Test {
protected:
  Session session_;
  // Must stay declared after session_: members are built in declaration order and this one is
  // built from the session.
  OpenCube cube_{session_, SamplePath("sales.mdc")};
};

// Against the full answer "31264", changing the measure to cost drops only the 1, while leaving
// Europe or 2024 drops only the 2. Both named dimensions must match for the 2 to stay.
TEST_F(DrillTest, ACellListsTargetsByScopeMeasureAndCategoriesAcrossDimensions) {
  ASSERT_NE(cube_.connection, 0) << Explanation(0);
  struct Case {
    std::uint32_t measure;
    std::vector<std::uint32_t> context;
    std::string types;
  };
  // 303 Norway and 306 United States; 102 the year 2024, 114 a month of 2023, 126 one of 2024;
  // 135 "All months", whose step children are the months.
  const Case cases[] = {
      {kRevenue, {303, 126, kRevenue}, "31264"},
      {kCost, {303, 126, kCost}, "3264"},  // the report belongs to revenue
      {kRevenue, {306, 126}, "3164"},      // outside Europe
      {kRevenue, {303, 114}, "3164"},      // Europe, but 2023
      {kRevenue, {303}, "3164"},           // no time category: at the root
      {kRevenue, {301, 102}, "31264"},     // the categories themselves
      {kRevenue, {303, 135}, "3164"},      // all months is not within 2024
  };
  for (const Case& c : cases) {
    const DrillList list = ListOf(cube_.connection, c.measure, c.context);
    EXPECT_EQ(list.status, ZVDS_OK);
    EXPECT_EQ(Types(list.text), c.types) << c.context.front();
    EXPECT_EQ(list.count, c.types.size());
  }
}

TEST_F(DrillTest, EntriesCarryTheirFieldsAndTheLengthCountsTheTerminator) {
  const DrillList whole = ListOf(cube_.connection, kRevenue, {303, 126});
  // The literals are split after each \x1C because a hex escape takes every hex digit that
  // follows: joined to "1" or "Cube" it would read as a different, too large character.
  const std::string first =
      "3\x1C"
      "1\x1C"
      "sales-europe.cub\x1C"
      "European online sales\x1C"
      "Cube=sales-europe.cub\x1C";
  EXPECT_EQ(whole.text.substr(0, first.size() + 1), first + "\x1E");
  // Starting the search at the 0x1E of the entry before ties the match to the start of an entry.
  // The two 0x1C in a row enclose an empty description.
  EXPECT_NE(whole.text.find("\x1E"
                            "2\x1C"
                            "3\x1C"
                            "europe-2024.zvr\x1C\x1C"
                            "Report=Europe 2024\x1C"),
            std::string::npos);
  EXPECT_EQ(whole.length, whole.text.size() + 1);

  const DrillList exact = ListOf(cube_.connection, kRevenue, {303, 126}, whole.length);
  EXPECT_EQ(exact.text, whole.text);
  // One byte too few is not an error for a list: the status stays ZVDS_OK, the text is empty and
  // the length still tells the size needed. The link call below reports ZVDS_E_BUFFER_TOO_SMALL
  // instead.
  const DrillList short_by_one = ListOf(cube_.connection, kRevenue, {303, 126}, whole.length - 1);
  EXPECT_EQ(short_by_one.status, ZVDS_OK);
  EXPECT_EQ(short_by_one.length, whole.length);
  EXPECT_EQ(short_by_one.text, "");
}

TEST_F(DrillTest, TheLinkIsFoundFromTheRewrittenIdentifierAndAnswersItsTexts) {
  const std::vector<std::uint32_t> context{303, 126, kRevenue, 0};
  char link[256] = {};
  char info[64] = {};
  std::uint16_t link_length = 0;
  std::uint16_t info_length = 0;
  // Differs from the stored identifier by its directory and its letter case, yet must find the
  // same target.
  const std::string path = "/home/user/cubes/SALES-Europe.CUB";
  ASSERT_EQ(zvdsGetDrillLink(cube_.connection, kRevenue, context.data(), 3, path.c_str(),
                             sizeof link, link, &link_length, sizeof info, info, &info_length),
            ZVDS_OK)
      << Explanation(cube_.connection);
  // The link repeats the identifier as the caller passed it, then TAB and open text, then a line
  // feed and the cell's categories. The measure in the context adds nothing to that last part.
  EXPECT_EQ(std::string(link), path + "\tZVDSLocal\n[REG].[NO] [TIME].[2024-04]");
  EXPECT_EQ(std::string(info), "opened by drill-through");
  EXPECT_EQ(link_length, std::string(link).size() + 1);
  EXPECT_EQ(info_length, std::string(info).size() + 1);

  // A link without an open text has no TAB.
  ASSERT_EQ(
      zvdsGetDrillLink(cube_.connection, kRevenue, context.data(), 1, "C:\\r\\revenue-detail.tlr",
                       sizeof link, link, &link_length, sizeof info, info, &info_length),
      ZVDS_OK);
  EXPECT_EQ(std::string(link), "C:\\r\\revenue-detail.tlr\n[REG].[NO] [TIME].[2024-04]");

  // Another kind, or a target the cell does not list, is not found.
  EXPECT_EQ(zvdsGetDrillLink(cube_.connection, kRevenue, context.data(), 1, path.c_str(),
                             sizeof link, link, &link_length, sizeof info, info, &info_length),
            ZVDS_E_NOT_FOUND);
  // The context still holds kRevenue, so it is the measure argument that rules this target out.
  EXPECT_EQ(zvdsGetDrillLink(cube_.connection, kCost, context.data(), 1, "revenue-detail.tlr",
                             sizeof link, link, &link_length, sizeof info, info, &info_length),
            ZVDS_E_NOT_FOUND);
}

TEST_F(DrillTest, ALinkThatDoesNotFitAnswersBothLengthsAndWritesNothing) {
  const std::vector<std::uint32_t> context{303, 126, 0};
  // Both texts start as "x" so that the checks for empty strings prove they were cleared, the info
  // too, although its 64 bytes would have held it.
  char link[8] = "x";
  char info[64] = "x";
  std::uint16_t link_length = 0;
  std::uint16_t info_length = 0;
  EXPECT_EQ(zvdsGetDrillLink(cube_.connection, kRevenue, context.data(), 3, "sales-europe.cub",
                             sizeof link, link, &link_length, sizeof info, info, &info_length),
            ZVDS_E_BUFFER_TOO_SMALL);
  EXPECT_EQ(link_length,
            std::string("sales-europe.cub\tZVDSLocal\n[REG].[NO] [TIME].[2024-04]").size() + 1);
  // The 23 characters of "opened by drill-through" and the terminator.
  EXPECT_EQ(info_length, 24);
  EXPECT_STREQ(link, "");
  EXPECT_STREQ(info, "");
}

// Rows the loader refuses: each change breaks one rule of the drill target's texts.
TEST(DrillTargetRules, TheLoaderRefusesSeparatorsInFieldsAndMalformedProperties) {
  // Characters 28 and 30 separate the fields and entries of a list, 9 and 10 the parts of a link,
  // so a text holding one could not be split again. The property rows lack, in turn, the equals
  // sign, the name and the closing separator.
  const char* changes[] = {
      "UPDATE drill_target SET description = 'a' || char(28) || 'b' WHERE position = 1",
      "UPDATE drill_target SET identifier = 'a' || char(30) || 'b' WHERE position = 1",
      "UPDATE drill_target SET identifier = 'a' || char(9) || 'b' WHERE position = 1",
      "UPDATE drill_target SET identifier = 'a' || char(10) || 'b' WHERE position = 1",
      "UPDATE drill_target SET open_text = 'a' || char(10) WHERE position = 1",
      "UPDATE drill_target SET properties = 'Cube' || char(28) WHERE position = 1",
      "UPDATE drill_target SET properties = '=x' || char(28) WHERE position = 1",
      "UPDATE drill_target SET properties = 'Cube=x' WHERE position = 1",
      "UPDATE drill_target SET scope = 4 WHERE position = 1",
      "INSERT INTO drill_target_category VALUES (9, 102)",
      "INSERT INTO drill_target_category VALUES (3, 999)",
  };
  Session session;
  for (const char* change : changes) {
    // Each change gets a new copy, so a refusal comes from that one statement. With no connection
    // made, the error is read from connection 0.
    OpenCube cube(session, ChangedSample(change));
    EXPECT_EQ(cube.connection, 0) << change;
    EXPECT_EQ(zvdsGetError(0), ZVDS_E_CORRUPT_CUBE) << change;
  }
}

// The categories of a target join it by its position, whatever the positions and the order of the
// rows: here the positions run backwards with gaps, and the desktop report gains a second
// category of time (114, a month of 2023) beside 2024.
TEST(DrillTargetCategories, JoinTheirTargetByPosition) {
  Session session;
  // The insert must come last, since it uses the new numbering: position 3 becomes 1000 - 10 * 3 =
  // 970. Turning the positions round also turns the expected order, from "31264" to "46213".
  OpenCube cube(session,
                ChangedSample("UPDATE drill_target SET position = 1000 - 10 * position;"
                              "UPDATE drill_target_category SET position = 1000 - 10 * position;"
                              "INSERT INTO drill_target_category VALUES (970, 114);"));
  ASSERT_NE(cube.connection, 0) << Explanation(0);
  const struct {
    std::vector<std::uint32_t> context;
    std::string types;
  } cases[] = {
      {{303, 126}, "46213"},  // Europe, 2024
      {{303, 114}, "46213"},  // Europe, the month of 2023 now named
      {{303, 113}, "4613"},   // Europe, another month of 2023
      {{306, 126}, "4613"},   // outside Europe
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Types(ListOf(cube.connection, kRevenue, c.context).text), c.types)
        << c.context.front() << " " << c.context.back();
  }
}

}  // namespace
