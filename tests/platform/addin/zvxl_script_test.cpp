// The program zvxl run on scripts against the sample cube, as a person runs it: each worksheet it
// prints is compared with the expected table, and every number in it with the sum that SQLite
// takes over the cube file's own facts.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "excel/application.h"
#include "excel/workbook.h"
#include "excel/workbook_file.h"
#include "excel/worksheet.h"
#include "support/scoped_home.h"
#include "win/home.h"
#include "win/registry.h"

namespace {

const std::string kCube = ZVDS_SAMPLES_DIR "/sales.mdc";

struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

std::string ReadFile(const std::string& path) {
  std::ifstream file(path);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

const std::string kOpenAndAttach = "open \"" + kCube + "\"; attach";

// Runs zvxl on the script after it has run the first commands: by default it opens the sample
// cube and lays out its default crosstab on the first worksheet, as `make run` does; the
// spreadsheet is of the version given. A zvxl that hangs is ended after five minutes, far beyond
// what any script here takes on a slow, busy machine under the sanitizers.
Outcome RunZvxl(const std::string& script, const std::string& first = kOpenAndAttach,
                const std::string& program = ZVXL_PROGRAM, const std::string& version = "2000") {
  const std::string home = win::HomeFolder();
  std::ofstream(home + "/script.zvxl") << script;
  const std::string command = "timeout 300 '" + program + "' -excel " + version + " -cmd '" +
                              first + "' '" + home + "/script.zvxl' >'" + home + "/out.txt' 2>'" +
                              home + "/err.txt'";
  const int status = std::system(command.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(home + "/out.txt"),
          ReadFile(home + "/err.txt")};
}

// The context a printed table shows, as the filter line above it names it by labels: the
// region, the channel and the measure (the time and the product of a table of time by product
// come from the table's labels).
struct Filter {
  std::string region = "World";
  std::string channel = "All channels";
  std::string measure = "Revenue";
  std::string time = "Time";
  std::string product = "All products";
};

// The line "Filter: time | product | region | channel | measure".
Filter ParseFilterLine(const std::string& line) {
  std::vector<std::string> parts;
  const std::string body = line.substr(std::string("Filter: ").size());
  for (std::size_t start = 0;;) {
    const std::size_t bar = body.find(" | ", start);
    parts.push_back(body.substr(start, bar - start));
    if (bar == std::string::npos) break;
    start = bar + 3;
  }
  EXPECT_EQ(parts.size(), 5u) << line;
  parts.resize(5);
  return {parts[2], parts[3], parts[4], parts[0], parts[1]};
}

// A stored measure of a time category and a product category under the filter, the categories
// named by their labels, summed by SQLite over every fact below all four (facts hold the measure
// scaled: money in cents).
class FactSums {
public:
  explicit FactSums(const Filter& filter, const std::string& cube = kCube) : filter_(filter) {
    EXPECT_EQ(sqlite3_open_v2(cube.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    const std::string column = ReadMeasure(filter.measure);
    // The measure's column is a name of the cube file's own schema, not a value to bind.
    const std::string sql = R"(
        WITH RECURSIVE below(root, id) AS (
          SELECT id, id FROM category
          UNION ALL SELECT below.root, category.id FROM category JOIN below
                    ON category.parent_id = below.id),
        labelled(dimension, label, id) AS (
          SELECT category.dimension_id, category.label, below.id FROM category
          JOIN below ON below.root = category.id)
        SELECT total()" + column + R"() FROM fact
        WHERE time_id IN (SELECT id FROM labelled WHERE dimension = 1 AND label = ?1)
          AND product_id IN (SELECT id FROM labelled WHERE dimension = 2 AND label = ?2)
          AND region_id IN (SELECT id FROM labelled WHERE dimension = 3 AND label = ?3)
          AND channel_id IN (SELECT id FROM labelled WHERE dimension = 4 AND label = ?4))";
    EXPECT_EQ(sqlite3_prepare_v2(db_, sql.c_str(), -1, &sum_, nullptr), SQLITE_OK);
  }
  ~FactSums() {
    sqlite3_finalize(sum_);
    sqlite3_close(db_);
  }

  double Sum(const std::string& time, const std::string& product) {
    sqlite3_reset(sum_);
    for (const auto& [index, label] :
         {std::pair{1, &time}, {2, &product}, {3, &filter_.region}, {4, &filter_.channel}})
      sqlite3_bind_text(sum_, index, label->c_str(), -1, SQLITE_TRANSIENT);
    EXPECT_EQ(sqlite3_step(sum_), SQLITE_ROW);
    return sqlite3_column_double(sum_, 0) / std::pow(10.0, scale_);
  }

  // The labels of the children of the category of that label, in the cube's order.
  std::vector<std::string> Children(const std::string& label) {
    sqlite3_stmt* find = Prepare(
        "SELECT child.label FROM category child JOIN category parent ON "
        "parent.id = child.parent_id WHERE parent.label = ?1 ORDER BY child.id",
        label);
    std::vector<std::string> children;
    while (sqlite3_step(find) == SQLITE_ROW)
      children.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(find, 0)));
    sqlite3_finalize(find);
    return children;
  }

private:
  // A statement over the cube file with the label bound to ?1; the caller finalizes it.
  sqlite3_stmt* Prepare(const char* sql, const std::string& label) {
    sqlite3_stmt* statement = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr), SQLITE_OK);
    sqlite3_bind_text(statement, 1, label.c_str(), -1, SQLITE_TRANSIENT);
    return statement;
  }

  // The fact column of a stored measure named by its label; keeps its scale.
  std::string ReadMeasure(const std::string& measure) {
    sqlite3_stmt* find = Prepare(
        "SELECT fact_column, scale FROM measure JOIN category ON category.id = "
        "measure.category_id WHERE category.label = ?1 AND fact_column NOT NULL",
        measure);
    std::string column = "NULL";
    if (sqlite3_step(find) == SQLITE_ROW) {
      column = reinterpret_cast<const char*>(sqlite3_column_text(find, 0));
      scale_ = sqlite3_column_int(find, 1);
    } else {
      ADD_FAILURE() << "no stored measure " << measure;
    }
    sqlite3_finalize(find);
    return column;
  }

  Filter filter_;
  int scale_ = 0;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* sum_ = nullptr;
};

// The printed crosstabs, each under its filter line, a row's cells split where the printing put
// two spaces or more: rows[0] the column letters, rows[1] the row number and the column labels,
// then the row number, the row label and the numbers.
using PrintedTable = std::pair<Filter, std::vector<std::vector<std::string>>>;

std::vector<PrintedTable> PrintedTables(const std::string& printed) {
  std::vector<PrintedTable> tables;
  std::istringstream lines(printed);
  const std::regex gap(" {2,}");
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("Filter: ")) {
      tables.push_back({ParseFilterLine(line), {}});
      continue;
    }
    if (tables.empty()) tables.emplace_back();
    tables.back().second.emplace_back(std::sregex_token_iterator(line.begin(), line.end(), gap, -1),
                                      std::sregex_token_iterator());
  }
  return tables;
}

// Checks every number of the printed crosstabs (time down, products across), each against the
// facts under the filter its filter line names, converted at the rate; answers how many were
// checked.
int ExpectFactSums(const std::string& printed, const std::string& cube = kCube, double rate = 1.0) {
  int checked = 0;
  for (const auto& [filter, rows] : PrintedTables(printed)) {
    FactSums facts(filter, cube);
    for (std::size_t r = 2; r < rows.size(); ++r) {
      for (std::size_t c = 2; c < rows[r].size() && c < rows[1].size() + 1; ++c) {
        if (rows[1][c - 1].starts_with("Rank(")) continue;  // ordinals, not sums
        if (rows[1][c - 1] == "n/a") continue;  // a category the cube file no longer has
        EXPECT_DOUBLE_EQ(std::stod(rows[r][c]), rate * facts.Sum(rows[r][1], rows[1][c - 1]))
            << filter.measure << " " << filter.region << " " << filter.channel << ": " << rows[r][1]
            << " / " << rows[1][c - 1];
        ++checked;
      }
    }
  }
  return checked;
}

constexpr const char* kDefaultCrosstab =
    "Filter: Time | All products | World | All channels | Revenue\n"
    "   A     B             C        D       E\n"
    "1        All products  Camping  Hiking  Winter\n"
    "2  Time     1751312.5   602200  794100  355012.5\n"
    "3  2023      916087.5   323200  405800  187087.5\n"
    "4  2024        835225   279000  388300    167925\n";

TEST(ZvxlScripts, OpenLaysOutTheDefaultCrosstabAndUpdateAndRefreshKeepIt) {
  const Outcome run = RunZvxl("show\nupdate\nrefresh\nshow\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, std::string(kDefaultCrosstab) + kDefaultCrosstab);
  EXPECT_EQ(ExpectFactSums(kDefaultCrosstab), 12);
}

// Each spreadsheet version's worksheet writer lays out the drilled crosstab as values, in its
// measures' formats with its rows indented, and as query formulas that show the same values;
// Excel 95 keeps no filter bar, so its tables come without their filter line.
TEST(ZvxlScripts, EverySpreadsheetVersionWritesTheCrosstabInEachForm) {
  const std::string filter = "Filter: Time | All products | World | All channels | Revenue\n";
  const std::string values =
      "   A        B             C        D       E\n"
      "1           All products  Camping  Hiking  Winter\n"
      "2  Time        1751312.5   602200  794100  355012.5\n"
      "3  2023         916087.5   323200  405800  187087.5\n"
      "4  Q1 2023      224237.5    79125  100025   45087.5\n"
      "5  Q2 2023        224800    81050   98550     45200\n"
      "6  Q3 2023      232637.5  84187.5  101925     46525\n"
      "7  Q4 2023      234412.5  78837.5  105300     50275\n"
      "8  2024           835225   279000  388300    167925\n";
  const std::string formatted =
      "   A          B             C           D           E\n"
      "1             All products  Camping     Hiking      Winter\n"
      "2  Time       1,751,312.50  602,200.00  794,100.00  355,012.50\n"
      "3   2023        916,087.50  323,200.00  405,800.00  187,087.50\n"
      "4    Q1 2023    224,237.50   79,125.00  100,025.00   45,087.50\n"
      "5    Q2 2023    224,800.00   81,050.00   98,550.00   45,200.00\n"
      "6    Q3 2023    232,637.50   84,187.50  101,925.00   46,525.00\n"
      "7    Q4 2023    234,412.50   78,837.50  105,300.00   50,275.00\n"
      "8   2024        835,225.00  279,000.00  388,300.00  167,925.00\n";
  for (const char* version : {"95", "97", "2000"}) {
    SCOPED_TRACE(version);
    const Outcome run = RunZvxl(
        "drill A3\nshow\nproperties 0 measure-formats indent\nupdate\nshow\n"
        "properties formulas -measure-formats -indent\nupdate\nshow\nshow formulas\n",
        kOpenAndAttach, ZVXL_PROGRAM, version);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string line = version == std::string("95") ? "" : filter;
    EXPECT_THAT(run.out, ::testing::StartsWith(line + values + line + formatted + line + values));
    EXPECT_THAT(run.out.substr((line + values + line + formatted + line + values).size()),
                ::testing::HasSubstr("=ZVQuery("));
  }
  EXPECT_EQ(ExpectFactSums(filter + values), 28);
}

// The navigator explores a copy of the crosstab: placed back on the worksheet it shows the same
// report, placed on a new worksheet that worksheet is named after the cube, and Escape leaves the
// worksheet as it was.
TEST(ZvxlScripts, TheNavigatorPlacesItsReportWhereAskedAndEscapeChangesNothing) {
  const Outcome run = RunZvxl(
      "navigator\n> cell 2 1\n> menu \"File/Place In/Current worksheet\"\nshow\n"
      "navigator\n> key Esc\nshow\n"
      "navigator\n> [Navigator] menu \"File/Place In/New worksheet\"\nsheet\nshow\n");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string shown_before_navigator = std::string(kDefaultCrosstab) + "[Navigator]\n";
  EXPECT_THAT(run.out, ::testing::StartsWith("[Navigator]\n  menu:\n    &File\n"));
  EXPECT_THAT(run.out, ::testing::HasSubstr("      [x] &Toolbar\n"));
  // The items as opening the menus finds them: nothing to undo, publish or take parentage of yet.
  for (const char* grayed :
       {"      &Undo  Ctrl+Z (grayed)\n", "      Publish &Query to Marqen (grayed)\n",
        "        &Parentage... (grayed)\n"})
    EXPECT_THAT(run.out, ::testing::HasSubstr(grayed));
  // The screen: where the frame's bars lie (the first run's places), its status bar, the grid with
  // its current cell, the bars and the toolbar.
  EXPECT_THAT(run.out,
              ::testing::HasSubstr("  Zorvane Navigator:\n"
                                   "  bar 104 \"Zorvane for Excel Toolbar\": docked top, row 0, "
                                   "column 0\n"
                                   "  bar 203 \"Zorvane Dimension Line\": docked top, row 1, "
                                   "column 0\n"
                                   "  bar 207 \"Zorvane Dimension Viewer\": docked left, row 0, "
                                   "column 0\n"
                                   "  bar 208 \"Zorvane Subset Tree\": docked left, row 0, "
                                   "column 1\n"
                                   "  59393 status: 4 rows x 5 columns | \n"
                                   "  report: rows 0 to 3 of 4, columns 0 to 4 of 5, "
                                   "selection 0 0 to 0 0\n"
                                   "  208 grid: 24 x 6, cell 0 0, selection 0 0 to 0 0\n"
                                   "      > | All products | Camping | Hiking | Winter\n"
                                   "      Time | 1751312.5 | 602200 | 794100 | 355012.5\n"
                                   "      2023 | 916087.5 | 323200 | 405800 | 187087.5\n"
                                   "      2024 | 835225 | 279000 | 388300 | 167925\n"
                                   "  Zorvane Dimension Viewer:\n"));
  EXPECT_THAT(run.out,
              ::testing::EndsWith(std::string(" | 32856 \"What's This\" | 32813 \"Help\"\n* sales\n"
                                              "  Sheet1\n") +
                                  kDefaultCrosstab));
  std::size_t placed = 0;
  for (std::size_t at = run.out.find(shown_before_navigator); at != std::string::npos;
       at = run.out.find(shown_before_navigator, at + 1))
    ++placed;
  EXPECT_EQ(placed, 2u) << run.out;
}

// The navigator's menu commands change its report, which placed on the worksheet shows the change.
TEST(ZvxlScripts, TheNavigatorsMenuCommandsShapeThePlacedReport) {
  const std::string filter = "Filter: Time | All products | World | All channels | Revenue\n";
  const struct {
    const char* steps;
    std::string shown;
  } cases[] = {
      {"> menu \"Explore/Swap Rows and Columns\"\n",
       filter + "   A             B          C         D\n"
                "1                Time       2023      2024\n"
                "2  All products  1751312.5  916087.5  835225\n"
                "3  Camping          602200    323200  279000\n"
                "4  Hiking           794100    405800  388300\n"
                "5  Winter         355012.5  187087.5  167925\n"},
      {"> menu \"Explore/Swap Rows and Columns\"\n> menu \"Edit/Undo\"\n", kDefaultCrosstab},
      {"> cell 2 0\n> menu \"View/Hide/Selected Categories\"\n",
       filter + "   A     B             C        D       E\n"
                "1        All products  Camping  Hiking  Winter\n"
                "2  Time     1751312.5   602200  794100  355012.5\n"
                "3  2024        835225   279000  388300    167925\n"},
      {"> cell 0 2\n> menu \"Edit/Delete/Category\"\n",
       filter + "   A     B             C       D\n"
                "1        All products  Hiking  Winter\n"
                "2  Time     1751312.5  794100  355012.5\n"
                "3  2023      916087.5  405800  187087.5\n"
                "4  2024        835225  388300    167925\n"},
  };
  for (const auto& command : cases) {
    SCOPED_TRACE(command.steps);
    const Outcome run = RunZvxl(std::string("navigator\n") + command.steps +
                                "> menu \"File/Place In/Current worksheet\"\nshow\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_THAT(run.out, ::testing::EndsWith("\n" + command.shown));
  }
}

// View/Explain in the navigator explains a cell as explain does on the worksheet.
TEST(ZvxlScripts, TheNavigatorExplainsACellAsTheWorksheetDoes) {
  const Outcome navigator =
      RunZvxl("navigator\n> cell 2 2\n> menu \"View/Explain\"\n> [Explain] ok\n> key Esc\n");
  const Outcome worksheet = RunZvxl("explain C3\n> [Explain] ok\n");
  ASSERT_EQ(navigator.status, 0) << navigator.err;
  ASSERT_EQ(worksheet.status, 0) << worksheet.err;
  EXPECT_THAT(worksheet.out, ::testing::HasSubstr("  1030 edit \"Camping 2023\"\n"));
  const std::size_t dialog = navigator.out.find("[Explain]\n");
  ASSERT_NE(dialog, std::string::npos) << navigator.out;
  EXPECT_THAT(navigator.out.substr(dialog), ::testing::StartsWith(worksheet.out));
}

// A display currency chosen in the navigator's currency dialog converts the placed report's
// revenue, stored in euros, at the cube's rate for US dollars.
TEST(ZvxlScripts, ACurrencyChosenInTheNavigatorConvertsThePlacedReport) {
  const Outcome run = RunZvxl(
      "navigator\n> menu \"Explore/Convert Currency...\"\n> select 1202 \"US dollar\"\n> ok\n"
      "> [Navigator] menu \"File/Place In/Current worksheet\"\nshow\n");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::size_t placed = run.out.rfind("Filter: ");
  ASSERT_NE(placed, std::string::npos) << run.out;
  EXPECT_EQ(ExpectFactSums(run.out.substr(placed), kCube, 1.08), 12);
}

// The navigator's bars open as they were left when it was last closed, in a later session too.
TEST(ZvxlScripts, TheNavigatorsBarsOpenAsTheyWereLeft) {
  zvtest::ScopedHome fresh;
  const std::string toggle_and_reopen =
      "navigator\n> menu \"View/Toolbar\"\n> menu \"File/Exit\"\nnavigator\n> key Esc\n";
  const std::string toolbar = "  104 toolbar: ";
  // The toolbar is hidden in the first session and shown again in the second.
  for (const bool shown_first : {true, false}) {
    const Outcome run = RunZvxl(toggle_and_reopen);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::size_t reopened = run.out.find("[Navigator]\n", 1);
    ASSERT_NE(reopened, std::string::npos) << run.out;
    EXPECT_EQ(run.out.substr(0, reopened).find(toolbar) != std::string::npos, shown_first);
    EXPECT_EQ(run.out.substr(reopened).find(toolbar) != std::string::npos, !shown_first);
  }
}

// The navigator's screens in the order they were drawn, each from its "[Navigator]" line.
std::vector<std::string> NavigatorScreens(const std::string& out) {
  std::vector<std::string> screens;
  for (std::size_t at = out.find("[Navigator]\n"); at != std::string::npos;) {
    const std::size_t next = out.find("[Navigator]\n", at + 1);
    screens.push_back(out.substr(at, next == std::string::npos ? next : next - at));
    at = next;
  }
  return screens;
}

// A person drags the toolbar off the navigator's top (its window stays on the screen) and the
// dimension viewer out of its band: both float and keep working (the floating toolbar's Swap
// button, the floating tree's expand button); dragged back to their edges they dock where they were.
TEST(ZvxlScripts, TheNavigatorsBarsFloatAndDockBackAsAPersonDragsThem) {
  zvtest::ScopedHome fresh;
  const Outcome run = RunZvxl(
      "navigator\n> float 104 300 -40\n> click 104 32807\n> float \"Zorvane Dimension Viewer\" 500 "
      "300\n> tree 753 expand Time\n>\n> dock 207 left\n> dock 104 top\n>\n> key Esc\n");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> screens = NavigatorScreens(run.out);
  ASSERT_EQ(screens.size(), 3u) << run.out;
  EXPECT_THAT(screens[1], ::testing::HasSubstr(
                              "  bar 104 \"Zorvane for Excel Toolbar\": floating at 300 0\n"
                              "  bar 203 \"Zorvane Dimension Line\": docked top, row 1, column 0\n"
                              "  bar 207 \"Zorvane Dimension Viewer\": floating at 500 300\n"));
  EXPECT_THAT(screens[1], ::testing::HasSubstr("  59393 status: 5 rows x 4 columns"));
  EXPECT_THAT(screens[1], ::testing::HasSubstr("  [Zorvane for Excel Toolbar]:\n  104 toolbar: "));
  EXPECT_THAT(screens[1], ::testing::ContainsRegex("\\[Zorvane Dimension Viewer\\]:\n.*\n"
                                                   "  753 tree:\n.*- [0-9]+ Time\n.* 2023\n"));
  EXPECT_THAT(screens[2], ::testing::HasSubstr(
                              "  bar 104 \"Zorvane for Excel Toolbar\": docked top, row 0, column 0\n"
                              "  bar 203 \"Zorvane Dimension Line\": docked top, row 1, column 0\n"
                              "  bar 207 \"Zorvane Dimension Viewer\": docked left, row 0, column 0\n"
                              "  bar 208 \"Zorvane Subset Tree\": docked left, row 0, column 1\n"));
  EXPECT_THAT(screens[2], ::testing::Not(::testing::HasSubstr("  [Zorvane")));
}

// Closing a floating bar's window hides the bar, and the View menu shows it again where it was.
TEST(ZvxlScripts, AClosedFloatingBarComesBackFromTheViewMenu) {
  zvtest::ScopedHome fresh;
  const Outcome run = RunZvxl(
      "navigator\n> float 208 400 250\n> close-float 208\n>\n> menu \"View/Subset Viewer\"\n>\n"
      "> key Esc\n");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> screens = NavigatorScreens(run.out);
  ASSERT_EQ(screens.size(), 3u) << run.out;
  EXPECT_THAT(screens[1], ::testing::HasSubstr(
                              "\"Zorvane Subset Tree\": hidden, floating at 400 250\n"));
  EXPECT_THAT(screens[1], ::testing::HasSubstr("      &Subset Viewer\n"));
  EXPECT_THAT(screens[1], ::testing::Not(::testing::HasSubstr("[Zorvane Subset Tree]:")));
  EXPECT_THAT(screens[2], ::testing::HasSubstr("\"Zorvane Subset Tree\": floating at 400 250\n"));
  EXPECT_THAT(screens[2], ::testing::HasSubstr("      [x] &Subset Viewer\n"));
  EXPECT_THAT(screens[2], ::testing::HasSubstr("  [Zorvane Subset Tree]:\n"));
}

// A toolbar left floating, even hidden, comes back floating and shown the next time the navigator
// opens, whether it was left by placing its report or by File/Exit, in a later session too.
TEST(ZvxlScripts, AToolbarLeftFloatingOpensFloatingAndShown) {
  const std::string floating = "  bar 104 \"Zorvane for Excel Toolbar\": floating at 320 200\n";
  for (const std::string way : {"File/Exit", "File/Place In/Current worksheet"}) {
    zvtest::ScopedHome fresh;
    const Outcome run = RunZvxl("navigator\n> float 104 320 200\n> menu \"View/Toolbar\"\n> menu \"" +
                                way + "\"\nnavigator\n> key Esc\n");
    ASSERT_EQ(run.status, 0) << run.err;
    const Outcome later = RunZvxl("navigator\n> key Esc\n");
    ASSERT_EQ(later.status, 0) << later.err;
    for (const std::string& out : {run.out, later.out}) {
      const std::vector<std::string> screens = NavigatorScreens(out);
      ASSERT_FALSE(screens.empty()) << out;
      EXPECT_THAT(screens.back(), ::testing::HasSubstr(floating)) << way;
      EXPECT_THAT(screens.back(),
                  ::testing::HasSubstr("  [Zorvane for Excel Toolbar]:\n  104 toolbar: "))
          << way;
    }
  }
}

// Subsets built through the navigator's dialogs go with the report placed on the worksheet, and
// so into its report file: a find subset, placed by answering Yes when Escape asks to keep the
// changes; an advanced subset whose years are restricted to the one of the largest revenue in
// Europe, that region picked in the dimension setting's tree; and one of the quarters that a find
// names, included only below 2024.
TEST(ZvxlScripts, SubsetsBuiltInTheNavigatorGoWithThePlacedReport) {
  const struct {
    const char* steps;
    std::vector<std::string> saved;
  } cases[] = {
      {"> menu \"Explore/Subsets/Find...\"\n"
       "> [Find in Cube] type 1207 \"Q1\"\n> click 1231\n> click 1228\n> click 2\n"
       "> [Navigator] key Esc\n> [Zorvane for Excel] yes\n",
       {"<FindQuery QueryString=\"Q1\" PatternMatch=\"0\" Key=\"0\" "
        "Name=\"Contains &quot;Q1&quot; (Long name in All dimensions)\""}},
      {"> menu \"Explore/Subsets/Advanced...\"\n"
       "> [Advanced Subset] type 1130 \"Best year in Europe\"\n> check 1137 \"Year\" on\n"
       "> page \"Value\"\n> click 1160\n"
       "> [Restrict By Value] type 1176 \"1\"\n> select 1183 \"World\"\n> click 1169\n"
       "> [Modify Dimension Setting] select 1189 \"World/Europe\"\n> ok\n"
       "> [Restrict By Value] ok\n"
       "> [Advanced Subset] click 1030\n> click 1147\n"
       "> [Navigator] menu \"File/Place In/Current worksheet\"\n",
       {"<ValueFilter UniqueId=\"0\" Type=\"0\" Operator=\"0\" Count=\"1\" Dimension=\"100\" "
        "Measure=\"501\"",
        "<SelectedCat RefId=\"301\"/>",  // Europe
        "<AdvancedSubset Dimension=\"0\" ValueFilter=\"0\" Key=\"1\" "
        "Name=\"Best year in Europe\" Alias=\"Best year in Europe\">\r\n"
        "                <Level RefId=\"11\"/>\r\n"}},
      {"> menu \"Explore/Subsets/Advanced...\"\n"
       "> [Advanced Subset] type 1130 \"First quarter of 2024\"\n> check 1137 \"Quarter\" on\n"
       "> page \"Find\"\n> click 1156\n"
       "> [Find in Cube] type 1207 \"Q1\"\n> click 1231\n> cancel\n"
       "> [Advanced Subset] page \"Parent\"\n> expand 1165 \"Time\"\n"
       "> select 1165 \"Time/2024\"\n> click 1148\n> click 1030\n> click 1147\n"
       "> [Navigator] menu \"File/Place In/Current worksheet\"\n",
       {"<FindQuery SearchDim=\"0\" QueryString=\"Q1\" PatternMatch=\"0\" Key=\"0\"",
        "<AdvancedSubset Dimension=\"0\" Key=\"1\" Name=\"First quarter of 2024\" "
        "Alias=\"First quarter of 2024\">\r\n"
        "                <FindQuery Key=\"0\"/>\r\n"
        "                <Level RefId=\"12\"/>\r\n"
        "                <IncludeCat RefId=\"102\"/>\r\n"}},
  };
  const std::string file = win::HomeFolder() + "/subsets.zvx";
  for (const auto& subset : cases) {
    SCOPED_TRACE(subset.steps);
    const Outcome run =
        RunZvxl(std::string("navigator\n") + subset.steps + "write-report \"" + file + "\"\n");
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string report = ReadFile(file);
    for (const std::string& saved : subset.saved) EXPECT_THAT(report, ::testing::HasSubstr(saved));
  }
}

// The months of the largest revenue of all products and channels in the region, in the cube's
// order, summed by SQLite.
std::vector<std::string> LargestMonths(const std::string& region, std::size_t count) {
  Filter filter;
  filter.region = region;
  FactSums facts(filter);
  std::vector<std::pair<double, std::string>> months;
  for (const std::string& year : facts.Children("Time"))
    for (const std::string& quarter : facts.Children(year))
      for (const std::string& month : facts.Children(quarter))
        months.emplace_back(facts.Sum(month, "All products"), month);
  std::vector<std::pair<double, std::string>> largest = months;
  std::ranges::sort(largest, std::greater<>());
  largest.resize(count);
  std::vector<std::string> kept;
  for (const auto& month : months)
    if (std::ranges::find(largest, month) != largest.end()) kept.push_back(month.second);
  return kept;
}

// A value restriction based on a country: in the dimension setting's tree a person opens a
// region by its expand button and picks one of its countries, which the tree shows selected. The
// advanced subset of the 4 months of the largest revenue in Norway, dragged before the row label
// and placed, puts those months on the worksheet (not Europe's), with their sums.
TEST(ZvxlScripts, AValueRestrictionBasedOnACountryKeepsThatCountrysLargestMonths) {
  const Outcome run = RunZvxl(
      "navigator\n> menu \"Explore/Subsets/Advanced...\"\n"
      "> [Advanced Subset] type 1130 \"Best months in Norway\"\n> check 1137 \"Month\" on\n"
      "> page \"Value\"\n> click 1160\n"
      "> [Restrict By Value] type 1176 \"4\"\n> select 1183 \"World\"\n> click 1169\n"
      "> [Modify Dimension Setting] tree 1189 expand \"World/Europe\"\n"
      "> tree 1189 select \"World/Europe/Norway\"\n>\n> ok\n"
      "> [Restrict By Value] expect 1183 \"Norway\"\n> ok\n"
      "> [Advanced Subset] click 1030\n> click 1147\n"
      "> [Navigator] drag tree 752 \"Best months in Norway\" to 1 0 5\n"
      "> menu \"File/Place In/Current worksheet\"\nshow\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_THAT(run.out, ::testing::HasSubstr("  1189 tree:\n"
                                            "       - World\n"
                                            "         - Europe\n"
                                            "          >  Norway\n"
                                            "             Österreich\n"
                                            "         + North America\n"));
  const std::vector<std::string> norway = LargestMonths("Norway", 4);
  ASSERT_NE(norway, LargestMonths("Europe", 4));
  const std::string placed = run.out.substr(run.out.rfind("Filter: "));
  const auto tables = PrintedTables(placed);
  ASSERT_EQ(tables.size(), 1u) << placed;
  const auto& rows = tables.front().second;
  std::vector<std::string> labels;
  for (std::size_t r = 2; r < rows.size(); ++r) labels.push_back(rows[r].at(1));
  std::vector<std::string> expected = norway;
  for (const char* label : {"Time", "2023", "2024"}) expected.emplace_back(label);
  EXPECT_EQ(labels, expected) << placed;
  EXPECT_EQ(ExpectFactSums(placed), 7 * 4);
}

// A value restriction edited and the edit undone: the subset saved keeps the restriction as it
// was before the edit, the 4 months of the largest revenue, not the 2 of the edit.
TEST(ZvxlScripts, UndoAfterEditingAValueRestrictionKeepsItsOldCount) {
  const Outcome run = RunZvxl(
      "navigator\n> menu \"Explore/Subsets/Advanced...\"\n"
      "> [Advanced Subset] check 1137 \"Month\" on\n"
      "> page \"Value\"\n> click 1160\n> [Restrict By Value] type 1176 \"4\"\n> ok\n"
      "> [Advanced Subset] click 1161\n> [Restrict By Value] type 1176 \"2\"\n> ok\n"
      "> [Advanced Subset] expect 1159 \"2 Largest values of Revenue\"\n> click 1144\n"
      "> expect 1159 \"4 Largest values of Revenue\"\n> type 1130 \"Best months\"\n"
      "> click 1030\n> click 1147\n"
      "> [Navigator] drag tree 752 \"Best months\" to 1 0 5\n"
      "> menu \"File/Place In/Current worksheet\"\nshow\n");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string placed = run.out.substr(run.out.rfind("Filter: "));
  const auto tables = PrintedTables(placed);
  ASSERT_EQ(tables.size(), 1u) << placed;
  const auto& rows = tables.front().second;
  std::vector<std::string> labels;
  for (std::size_t r = 2; r < rows.size(); ++r) labels.push_back(rows[r].at(1));
  std::vector<std::string> expected = LargestMonths("World", 4);
  for (const char* label : {"Time", "2023", "2024"}) expected.emplace_back(label);
  EXPECT_EQ(labels, expected) << placed;
}

// The trees of the other dialogs take the same steps: an item of the drill-through chooser shows
// its description, and the connections dialog's cube, whose text is its file's path with "/" in
// it, and then its worksheet are picked by their paths, each opening its own properties to a
// person's checks.
TEST(ZvxlScripts, TheDrillThroughAndConnectionsTreesTakeTheTreeStep) {
  const Outcome chosen = RunZvxl(
      "select C3\ndrill-through\n"
      "> [Drill Through] tree 1000 select \"Zorvane Cubes/linked sales\"\n"
      "> expect 1004 \"Linked partition of sales\"\n> cancel\n");
  // The chooser cancelled drills through to nothing.
  EXPECT_EQ(chosen.status, 1);
  EXPECT_THAT(chosen.err, ::testing::EndsWith("error: line 2: drill-through: the Drill Through "
                                              "dialog was cancelled\n"));
  const Outcome run = RunZvxl("connections\n> [Properties] tree 1017 select \"" + kCube +
                              "\"\n> check 1027 off\n> tree 1017 select \"" + kCube +
                              "/Sheet1\"\n> check 1057 on\n> cancel\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_THAT(run.err, ::testing::EndsWith("error: line 1: connections: the Properties dialog was "
                                           "cancelled\n"));
}

// A dimension expanded in the navigator's tree shows its categories; one dragged onto a row
// label's drop zone 5 (before the label) is inserted there, on the screen and on the worksheet.
TEST(ZvxlScripts, ACategoryDraggedFromTheNavigatorsTreeGoesBeforeTheRowLabel) {
  const Outcome run = RunZvxl(
      "navigator\n> tree 753 expand Time\n> drag tree 753 Time/2024 to 1 0 5\n>\n"
      "> menu \"File/Place In/Current worksheet\"\nshow\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_THAT(run.out, ::testing::HasSubstr(
                           "  208 grid: 24 x 6, cell 1 0, selection 1 0 to 1 0\n"
                           "       | All products | Camping | Hiking | Winter\n"
                           "      >2024 | 835225 | 279000 | 388300 | 167925\n"
                           "      Time | 1751312.5 | 602200 | 794100 | 355012.5\n"));
  EXPECT_THAT(run.out, ::testing::HasSubstr("  753 tree:\n"
                                            "       - 1 " +
                                            kCube +
                                            "\n"
                                            "         - 2 Time\n"
                                            "           + 7 2023\n"
                                            "          >+ 8 2024\n"
                                            "           + 9 All months\n"
                                            "         + 3 All products\n"));
  const std::string placed =
      "Filter: Time | All products | World | All channels | Revenue\n"
      "   A     B             C        D       E\n"
      "1        All products  Camping  Hiking  Winter\n"
      "2  2024        835225   279000  388300    167925\n"
      "3  Time     1751312.5   602200  794100  355012.5\n"
      "4  2023      916087.5   323200  405800  187087.5\n"
      "5  2024        835225   279000  388300    167925\n";
  EXPECT_THAT(run.out, ::testing::EndsWith(placed));
  EXPECT_EQ(ExpectFactSums(placed), 16);
}

// The dimension line of a cube with more dimensions than it has room for: item 9 lies past its
// width until a click on the right scroll arrow brings it in; then its flyout opens and a
// category chosen there stands in the line. Wide enough, the line shows every item and no arrow.
TEST(ZvxlScripts, TheDimensionLinesScrollArrowsBringAnItemPastItsWidthWithinReach) {
  const std::string wide = "open \"" ZVDS_SAMPLES_DIR "/wide.mdc\"; attach";
  const std::string unscrolled =
      "  750 line: 1 All of 1 | 2 All of 2 | 3 All of 3 | 4 All of 4 | 5 All of 5 | 6 All of 6 | "
      "7 All of 7 | 8 All of 8 [>] [>>]\n";
  for (const char* step : {"line open 9", "drag line 9 to 1 0 2"}) {
    const Outcome hidden = RunZvxl(std::string("navigator\n> ") + step + "\n", wide);
    EXPECT_THAT(hidden.out, ::testing::HasSubstr(unscrolled));
    EXPECT_THAT(hidden.err, ::testing::EndsWith("error: line 2: item 9 is scrolled out of the line "
                                                "(line scroll right shows it)\n"));
  }

  const Outcome run = RunZvxl(
      "navigator\n> line scroll right\n> line scroll right\n> line open 9\n>\n"
      "> line choose 9 \"Only child of 9\"\n> line scroll first\n>\n> size 1600x500\n>\n"
      // The changed report is not placed: it is wider than the worksheet.
      "> key Esc\n> no\n",
      wide);
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string scrolled =
      "  750 line: [<<] [<] 3 All of 3 | 4 All of 4 | 5 All of 5 | 6 All of 6 | 7 All of 7 | "
      "8 All of 8 | >9 All of 9 [>] [>>]\n"
      "      flyout: All of 9 | Only child of 9\n";
  const std::string widened =
      "  750 line: 1 All of 1 | 2 All of 2 | 3 All of 3 | 4 All of 4 | 5 All of 5 | 6 All of 6 | "
      "7 All of 7 | 8 All of 8 | 9 Only child of 9 | 10 All of 10 | 11 All of 11 | 12 Value\n";
  const std::size_t at = run.out.find(scrolled);
  ASSERT_NE(at, std::string::npos) << run.out;
  EXPECT_THAT(run.out.substr(at), ::testing::HasSubstr(unscrolled));
  EXPECT_THAT(run.out.substr(at), ::testing::HasSubstr(widened));
}

// The dimension line's second flyout: the row of a month with another parent opens that parent,
// the direct parent's row of Europe's flyout opens Europe's siblings; a choice in it changes the
// context, in the navigator and in the report placed on the worksheet.
TEST(ZvxlScripts, TheDimensionLinesSecondFlyoutOpensParentsOrSiblingsAndAChoiceChangesTheContext) {
  const Outcome run = RunZvxl(
      "navigator\n> line choose 1 \"All months\"\n> line choose 1 \"Feb 2023\"\n"
      "> line open 1 \"Feb 2023\"\n>\n> line choose 1 \"Feb 2023\" \"Q1 2023\"\n"
      "> line choose 3 \"Europe\"\n> line open 3 \"World\"\n>\n"
      "> line choose 3 \"World\" \"North America\"\n>\n"
      "> menu \"File/Place In/Current worksheet\"\nshow\n");
  ASSERT_EQ(run.status, 0) << run.err;
  for (const char* screen :
       {"  750 line: >1 Feb 2023 | 2 All products | 3 World | 4 All channels | 5 Revenue\n"
        "      flyout: Time | All months | >Feb 2023\n"
        "      second flyout: Q1 2023\n",
        "  750 line: 1 Q1 2023 | 2 All products | >3 Europe | 4 All channels | 5 Revenue\n"
        "      flyout: >World | Europe | Norway | \xC3\x96sterreich\n"
        "      second flyout: North America\n",
        "  750 line: 1 Q1 2023 | 2 All products | >3 North America | 4 All channels | 5 Revenue\n"
        "  104 toolbar: "})
    EXPECT_THAT(run.out, ::testing::HasSubstr(screen));
  const std::string placed =
      "Filter: Q1 2023 | All products | North America | All channels | Revenue\n"
      "   A     B             C         D         E\n"
      "1        All products  Camping   Hiking    Winter\n"
      "2  Time        848250  299737.5  398062.5   150450\n"
      "3  2023        443800  159887.5    203850  80062.5\n"
      "4  2024        404450    139850  194212.5  70387.5\n";
  EXPECT_THAT(run.out, ::testing::EndsWith(placed));
  EXPECT_EQ(ExpectFactSums(placed), 12);
  EXPECT_THAT(RunZvxl("navigator\n> line open 1 \"Time\"\n").err,
              ::testing::EndsWith("error: line 2: row \"Time\" has no second flyout\n"));
}

// An item of the dimension line dragged onto a row label's drop zone 2 (after the label) adds its
// category as a new level of rows after the label's, in the navigator and on the worksheet.
TEST(ZvxlScripts, AnItemOfTheDimensionLineDraggedOntoTheGridAddsALevelOfRows) {
  const Outcome run = RunZvxl(
      "navigator\n> line choose 3 \"Europe\"\n> drag line 3 to 1 0 2\n>\n"
      "> menu \"File/Place In/Current worksheet\"\nshow\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_THAT(run.out, ::testing::HasSubstr(
                           "  208 grid: 24 x 6, cell 1 0, selection 1 0 to 1 0\n"
                           "       |  | All products | Camping | Hiking | Winter\n"
                           "      >Time | Europe | 903062.5 | 302462.5 | 396037.5 | 204562.5\n"
                           "      2023 |  | 472287.5 | 163312.5 | 201950 | 107025\n"));
  EXPECT_THAT(run.out,
              ::testing::EndsWith("Filter: Time | All products | Europe | All channels | Revenue\n"
                                  "   A     B       C             D         E         F\n"
                                  "1                All products  Camping   Hiking    Winter\n"
                                  "2  Time  Europe      903062.5  302462.5  396037.5  204562.5\n"
                                  "3  2023              472287.5  163312.5    201950    107025\n"
                                  "4  2024                430775    139150  194087.5   97537.5\n"));
}

// A double click on a row label in the navigator drills it as the worksheet's own drill does.
TEST(ZvxlScripts, ADrillInTheNavigatorPlacedOnTheWorksheetIsTheWorksheetsOwnDrill) {
  const Outcome navigator =
      RunZvxl("navigator\n> dblclick 2 0\n> menu \"File/Place In/Current worksheet\"\nshow\n");
  const Outcome worksheet = RunZvxl("drill A3\nshow\n");
  ASSERT_EQ(navigator.status, 0) << navigator.err;
  ASSERT_EQ(worksheet.status, 0) << worksheet.err;
  EXPECT_THAT(worksheet.out, ::testing::HasSubstr("4  Q1 2023"));
  EXPECT_THAT(navigator.out, ::testing::EndsWith("\n" + worksheet.out));
}

// The staff's sales division is ragged: the North and South teams hold people, Temps holds
// nobody. Drilled to its lowest level in the navigator, then drilled on the worksheet, it shows
// each team once, before its people, and the rows add up to the division. Before, the teams went
// above the people shown and Temps showed twice.
TEST(ZvxlScripts, ADrillAfterDrillDownToLowestLevelShowsEachCategoryOnce) {
  const Outcome run = RunZvxl(
      "navigator\n> cell 2 0\n> menu \"Explore/Drill Down to Lowest Level\"\n"
      "> menu \"File/Place In/Current worksheet\"\ndrill A3\nshow\n",
      "open \"" ZVDS_SAMPLES_DIR "/staff.mdc\"; attach");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_THAT(run.out, ::testing::EndsWith(" 3  Sales                9150.5  5300.5  3850\n"
                                           " 4  North team           4300.5  2800.5  1500\n"
                                           " 5  Åsa Berg             3100.5  1600.5  1500\n"
                                           " 6  Émile Roux             1200    1200  n/a\n"
                                           " 7  South team             4650    2350  2300\n"
                                           " 8  Ola Nordmann           2950    1450  1500\n"
                                           " 9  Zoë Smith              1700     900   800\n"
                                           "10  Temps                   200     150    50\n"
                                           "11  Research               4350    2300  2050\n"
                                           "12  Board                  1400     300  1100\n"));
}

// The rows of the navigator's grid that follow the screen's line, each split at " | ".
std::vector<std::vector<std::string>> GridRowsAfter(const std::string& screen,
                                                    const std::string& line) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream lines(screen.substr(screen.find(line)));
  std::string text;
  std::getline(lines, text);                                                  // the line itself
  while (std::getline(lines, text) && !text.starts_with("      ")) continue;  // to the grid rows
  for (; text.starts_with("      "); std::getline(lines, text)) {
    rows.emplace_back();
    const std::string cells = text.substr(6);
    for (std::size_t start = 0;;) {
      const std::size_t bar = cells.find(" | ", start);
      rows.back().push_back(cells.substr(start, bar - start));
      if (bar == std::string::npos) break;
      start = bar + 3;
    }
  }
  return rows;
}

// A drill by double click gives the navigator something to undo: the toolbar's Undo button is
// enabled on the next screen, as Edit/Undo is, and disabled again once it has undone the drill.
TEST(ZvxlScripts, TheToolbarsUndoButtonEnablesAfterADrillAndUndoes) {
  const Outcome run =
      RunZvxl("navigator\n> dblclick 2 0\n>\n> click 104 32805\n>\n> key Esc\nshow\n");
  ASSERT_EQ(run.status, 0) << run.err;
  const auto undo_buttons = [&] {
    std::vector<bool> enabled;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);)
      if (const std::size_t at = line.find("32805 \"Undo\""); at != std::string::npos)
        enabled.push_back(line.compare(at + 12, 11, " (disabled)") != 0);
    return enabled;
  };
  EXPECT_THAT(undo_buttons(), ::testing::ElementsAre(false, true, false));
  EXPECT_THAT(run.out, ::testing::EndsWith(std::string("\n") + kDefaultCrosstab));
}

// A report bigger than the navigator's viewport (a smaller window, the time drilled to months):
// the screen tells which of its rows show, a page down brings its later rows with their sums into
// the grid, and a month hidden through the grid's context menu is gone from the worksheet the
// report is placed on. The toolbar's buttons show their tips and take clicks.
TEST(ZvxlScripts, TheNavigatorsGridScrollsABigReportAndItsContextMenuHidesARow) {
  const Outcome run = RunZvxl(
      "navigator\n> click 104 32807\n>\n> click 104 32807\n"
      "> size 500x300\n> cell 1 0\n> menu \"Explore/Drill Down to Lowest Level\"\n>\n"
      "> scroll pagedown\n>\n> context-menu 0 0\n> choose \"Hide/Selected Categories\"\n>\n"
      "> menu \"File/Place In/Current worksheet\"\nshow\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_THAT(run.out, ::testing::HasSubstr("32808 \"Rank\" | "));
  // The toolbar's Swap Rows and Columns, pressed twice.
  EXPECT_THAT(run.out, ::testing::HasSubstr("  59393 status: 5 rows x 4 columns | \n"));
  EXPECT_THAT(run.out,
              ::testing::HasSubstr(
                  "  59393 status: 28 rows x 5 columns | Time\n"
                  "  report: rows 0 to 13 of 28, columns 0 to 4 of 5, selection 1 0 to 1 0\n"));
  const std::string paged =
      "  report: rows 14 to 27 of 28, columns 0 to 4 of 5, selection 1 0 to 1 0\n";
  const auto rows = GridRowsAfter(run.out, paged);
  ASSERT_EQ(rows.size(), 14u) << run.out;
  EXPECT_EQ(rows.front().front(), "Dec 2023");
  EXPECT_EQ(rows.back().front(), "Dec 2024");
  FactSums facts{Filter{}};
  const std::string products[] = {"All products", "Camping", "Hiking", "Winter"};
  for (const auto& row : rows) {
    ASSERT_EQ(row.size(), 5u) << row.front();
    for (std::size_t c = 1; c < row.size(); ++c)
      EXPECT_DOUBLE_EQ(std::stod(row[c]), facts.Sum(row.front(), products[c - 1])) << row.front();
  }
  // The context menu on the first row shown (report row 14) hid December 2023.
  EXPECT_THAT(run.out, ::testing::HasSubstr("[Context menu]\n  Delete &Category\n"));
  EXPECT_THAT(run.out, ::testing::HasSubstr("  59393 status: 27 rows x 5 columns | Time\n"
                                            "  report: rows 13 to 26 of 27,"));
  const std::string sheet = run.out.substr(run.out.rfind("Filter: "));
  EXPECT_THAT(sheet, ::testing::Not(::testing::HasSubstr("Dec 2023")));
  EXPECT_THAT(sheet, ::testing::HasSubstr("Nov 2023"));
  EXPECT_EQ(ExpectFactSums(sheet), 26 * 4);
}

// The grid's keys: Shift+Down extends the selection, Delete deletes its categories and Ctrl+Z
// brings them back, so the report placed is the one the navigator opened on. The selection
// follows the report as it shrinks: it stays on the last row left, which the status bar names.
TEST(ZvxlScripts, TheNavigatorsKeysExtendDeleteAndUndo) {
  const Outcome run = RunZvxl(
      "navigator\n> cell 2 0\n> key Shift+Down\n>\n> key Delete\n>\n> key Ctrl+Z\n>\n"
      "> key Esc\nshow\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_THAT(run.out, ::testing::HasSubstr("  59393 status: 4 rows x 5 columns | 2023\n"
                                            "  report: rows 0 to 3 of 4, columns 0 to 4 of 5, "
                                            "selection 2 0 to 3 0\n"));
  EXPECT_THAT(run.out, ::testing::HasSubstr("  59393 status: 2 rows x 5 columns | Time\n"
                                            "  report: rows 0 to 1 of 2, columns 0 to 4 of 5, "
                                            "selection 1 0 to 1 0\n"));
  const std::size_t undone = run.out.rfind("  59393 status: ");
  EXPECT_EQ(run.out.substr(undone, run.out.find('\n', undone) - undone),
            "  59393 status: 4 rows x 5 columns | Time");
  EXPECT_THAT(run.out, ::testing::EndsWith(kDefaultCrosstab));
}

// Undo of a filter change, by the grid's Ctrl+Z as by the menu and the toolbar: the dimension line
// shows the filter restored, the one the next step starts from.
TEST(ZvxlScripts, EveryUndoOfAFilterChangeShowsTheFilterRestored) {
  for (const char* undo : {"key Ctrl+Z", "menu \"Edit/Undo\"", "click 104 32805"}) {
    SCOPED_TRACE(undo);
    const Outcome run = RunZvxl("navigator\n> line choose 3 \"Europe\"\n> cell 0 0\n>\n> " +
                                std::string(undo) + "\n>\n> key Esc\n");
    ASSERT_EQ(run.status, 0) << run.err;
    const std::size_t line = run.out.rfind("  750 line: ");
    ASSERT_NE(line, std::string::npos) << run.out;
    EXPECT_EQ(run.out.substr(line, run.out.find('\n', line) - line),
              "  750 line: 1 Time | 2 All products | 3 World | 4 All channels | 5 Revenue");
  }
}

TEST(ZvxlScripts, DrillingARowAndAColumnOpensTheirChildrenInPlace) {
  const Outcome run = RunZvxl("drill A3\ndrill C1\nshow\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "Filter: Time | All products | World | All channels | Revenue\n"
            "   A        B             C        D         E         F       G\n"
            "1           All products  Camping  Tents     Stoves    Hiking  Winter\n"
            "2  Time        1751312.5   602200    403125    199075  794100  355012.5\n"
            "3  2023         916087.5   323200  217087.5  106112.5  405800  187087.5\n"
            "4  Q1 2023      224237.5    79125     52650     26475  100025   45087.5\n"
            "5  Q2 2023        224800    81050     53125     27925   98550     45200\n"
            "6  Q3 2023      232637.5  84187.5   57237.5     26950  101925     46525\n"
            "7  Q4 2023      234412.5  78837.5     54075   24762.5  105300     50275\n"
            "8  2024           835225   279000  186037.5   92962.5  388300    167925\n");
  EXPECT_EQ(ExpectFactSums(run.out), 42);
}

// A changed report asks before Escape drops it, whatever step changed it: Cancel keeps the
// navigator open, No closes it and the worksheet keeps its crosstab.
TEST(ZvxlScripts, EscapeFromAChangedNavigatorAnsweredNoLeavesTheWorksheetAsItWas) {
  for (const char* step : {"dblclick 2 0", "menu \"Explore/Swap Rows and Columns\""}) {
    SCOPED_TRACE(step);
    const Outcome run = RunZvxl(std::string("navigator\n> ") + step +
                                "\n> key Esc\n> [Zorvane for Excel] cancel\n"
                                "> [Navigator] key Esc\n> [Zorvane for Excel] no\nshow\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_THAT(run.out, ::testing::HasSubstr("[Zorvane for Excel]\n  Do you want to save the "
                                              "changes that you have made to the report?\n"));
    EXPECT_THAT(run.out, ::testing::EndsWith(std::string("\n") + kDefaultCrosstab));
  }
}

// The months of 2023 alone (Time drilled to its lowest level, the other rows hidden), ranked by
// All products with the highest as ordinal 1 and the top three shown in ordinal order: placed on
// the worksheet they are the three months whose facts SQLite sums highest, highest first.
TEST(ZvxlScripts, TheTopThreeRankedInTheNavigatorAreTheHighestSumsInDescendingOrder) {
  const Outcome run = RunZvxl(
      "navigator\n> cell 1 0\n> menu \"Explore/Drill Down to Lowest Level\"\n"
      "> select 3 0 14 0\n> menu \"View/Hide/Unselected Categories\"\n"
      "> cell 1 1\n> menu \"Explore/Rank...\"\n"
      "> [Rank] expect \"By column:\" \"All products\"\n> expect 1100 \"12\"\n"
      "> click \"Top (e.g. 1, 2, 3)\"\n> type 1101 \"3\"\n> click Highest\n"
      "> select \"Sort ordinals:\" Ascending\n> ok\n"
      "> [Navigator] menu \"File/Place In/Current worksheet\"\nshow\n");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string placed = run.out.substr(run.out.rfind("Filter: "));
  EXPECT_THAT(placed,
              ::testing::StartsWith(
                  "Filter: Time | All products | World | All channels | Revenue\n"
                  "   A         B             C                   D        E       F\n"
                  "1            All products  Rank(All products)  Camping  Hiking  Winter\n"));
  EXPECT_EQ(ExpectFactSums(placed), 12);

  FactSums facts({});
  std::vector<std::pair<double, std::string>> months;
  for (const std::string& quarter : facts.Children("2023"))
    for (const std::string& month : facts.Children(quarter))
      months.emplace_back(facts.Sum(month, "All products"), month);
  ASSERT_EQ(months.size(), 12u);
  std::sort(months.rbegin(), months.rend());
  const auto rows = PrintedTables(placed).front().second;
  ASSERT_EQ(rows.size(), 5u) << placed;
  for (std::size_t ordinal = 1; ordinal <= 3; ++ordinal) {
    EXPECT_EQ(rows[ordinal + 1][1], months[ordinal - 1].second);
    EXPECT_EQ(rows[ordinal + 1][3], std::to_string(ordinal));
  }
}

// Drill Down to Lowest Level after earlier drills, on the columns (Winter and Snow gear drilled
// on the worksheet) and on the rows (the years shown): every member shows once, each after the
// members above it that were shown, and every sum is the facts'.
TEST(ZvxlScripts, DrillDownToLowestLevelShowsEveryMemberOnceAfterItsParents) {
  const Outcome run = RunZvxl(
      "drill E1\ndrill F1\nnavigator\n> cell 0 1\n> menu \"Explore/Drill Down to Lowest Level\"\n"
      "> cell 1 0\n> menu \"Explore/Drill Down to Lowest Level\"\n"
      "> menu \"File/Place In/Current worksheet\"\nshow\n");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string placed = run.out.substr(run.out.rfind("Filter: "));
  const auto rows = PrintedTables(placed).front().second;
  ASSERT_GT(rows.size(), 2u) << placed;
  EXPECT_THAT(rows[1], ::testing::ElementsAre(
                           " 1", "All products", "Camping", "Ridge Tent 2P", "Summit Tent 4P",
                           "Trail Stove", "Camp Kettle (discontinued)", "Hiking", "Alpine Boot",
                           "Trail Runner", "Day Pack 20 L", "Trek Pack 60 L", "Winter",
                           "Snow gear", "Snowshoes", "Ice Axe"));
  std::vector<std::string> expected_rows{"Time"};
  FactSums facts({});
  for (const std::string year : {"2023", "2024"}) {
    expected_rows.push_back(year);
    for (const std::string& quarter : facts.Children(year))
      for (const std::string& month : facts.Children(quarter)) expected_rows.push_back(month);
  }
  std::vector<std::string> printed_rows;
  for (std::size_t r = 2; r < rows.size(); ++r) printed_rows.push_back(rows[r].at(1));
  EXPECT_EQ(printed_rows, expected_rows);
  EXPECT_EQ(ExpectFactSums(placed), 27 * 15);
}

// Three months ranked by Camping under All channels with descending ordinals, the channels a
// common level above the products: the rank is copied beside Retail's Camping, where its ordinals
// differ. The report read back from its file shows the months in the order the governing rank
// gave them on the worksheet, not in that of its copy.
TEST(ZvxlScripts, RankedRowsKeepTheGoverningRanksOrderAfterTheReportIsReadBack) {
  const std::string report = win::HomeFolder() + "/ranked.rep";
  const Outcome run = RunZvxl(
      "navigator\n> size 1600x500\n> drag tree 753 \"All channels\" to 0 1 8\n> dblclick 0 1\n"
      "> cell 2 0\n> menu \"Explore/Drill Down to Lowest Level\"\n> select 4 0 6 0\n"
      "> menu \"View/Hide/Unselected Categories\"\n> select 0 9 0 13\n"
      "> menu \"View/Hide/Selected Categories\"\n> cell 2 2\n> menu \"Explore/Rank...\"\n"
      "> [Rank] select \"Sort ordinals:\" Descending\n> ok\n"
      "> [Navigator] menu \"File/Place In/Current worksheet\"\nshow\n"
      "write-report \"" + report + "\"\nread-report \"" + report + "\"\nshow\n");
  ASSERT_EQ(run.status, 0) << run.err;
  const auto tables = PrintedTables(run.out.substr(run.out.find("Filter: ")));
  ASSERT_EQ(tables.size(), 2u) << run.out;
  const auto months = [](const auto& rows) {
    std::vector<std::string> labels;
    for (std::size_t r = 3; r < rows.size(); ++r) labels.push_back(rows[r].at(1));
    return labels;
  };
  EXPECT_THAT(months(tables[0].second), ::testing::ElementsAre("Feb 2023", "Mar 2023", "Jan 2023"));
  EXPECT_EQ(months(tables[1].second), months(tables[0].second));
}

// A step after a Subset Breakage acts on the place it was made on, and the workbook saved after it
// loads as it was shown: Delete Category on a member of the first of two placements of a find
// subset, and a drop before a parentage subset broken by a drill beside a find subset.
TEST(ZvxlScripts, AStepAfterASubsetBreakageActsWhereItWasMadeAndLoadsAsShown) {
  const std::string find =
      "> menu \"Explore/Subsets/Find...\"\n> [Find in Cube] type 1207 \"Q1\"\n> click 1231\n"
      "> click 1228\n> click 2\n> [Navigator] drag tree 752 \"Contains \"\"Q1\"\" (Long name in "
      "All dimensions)\" to 1 0 5\n";
  const struct {
    const char* step;
    std::string script;
    std::vector<std::string> rows;
  } cases[] = {
      {"Delete Category",
       find + find.substr(find.find("> [Navigator] ")) +
           "> cell 2 0\n> menu \"Edit/Delete/Category\"\n> [Subset Breakage] ok\n",
       {"Q1 2023", "Q1 2023", "Q1 2024", "Time", "2023", "2024"}},
      {"a drop",
       find +
           "> tree 753 select \"Time/2023\"\n> menu \"Explore/Subsets/Parentage...\"\n"
           "> [Parentage Subset] click \"Next level children\"\n> click \"Save Subset\"\n"
           "> click Close\n> [Navigator] drag tree 752 \"Next level children of (2023)\" to 1 0 5\n"
           "> cell 2 0\n> menu \"Explore/Drill Down to Lowest Level\"\n> [Subset Breakage] ok\n"
           "> [Navigator] drag tree 753 \"Time/2024\" to 1 0 5\n",
       {"2024", "Q1 2023", "Q2 2023", "Apr 2023", "May 2023", "Jun 2023", "Q3 2023", "Q4 2023",
        "Q1 2023", "Q1 2024", "Time", "2023", "2024"}},
  };
  const std::string book = win::HomeFolder() + "/book.zvw";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.step);
    const Outcome run = RunZvxl("navigator\n" + c.script +
                                "> [Navigator] menu \"File/Place In/Current worksheet\"\nshow\n"
                                "save \"" + book + "\"\n");
    ASSERT_EQ(run.status, 0) << run.err;
    const Outcome loaded = RunZvxl("show\n", "load " + book);
    ASSERT_EQ(loaded.status, 0) << loaded.err;
    for (const std::string& printed : {run.out, loaded.out}) {
      const auto tables = PrintedTables(printed.substr(printed.find("Filter: ")));
      ASSERT_EQ(tables.size(), 1u) << printed;
      std::vector<std::string> labels;
      for (std::size_t r = 2; r < tables[0].second.size(); ++r)
        labels.push_back(tables[0].second[r].at(1));
      EXPECT_EQ(labels, c.rows);
    }
  }
}

// A workbook and a report are files a person shares: saved over, each keeps the permissions it
// had; a new one gets what the umask leaves, as any program's file would.
TEST(ZvxlScripts, FilesSavedOverKeepTheirPermissions) {
  namespace fs = std::filesystem;
  const std::string home = win::HomeFolder();
  const std::string saves = "save \"" + home + "/book.zvw\"\nwrite-report \"" + home + "/r.zvx\"\n";
  for (const char* name : {"/book.zvw", "/r.zvx"}) {
    std::ofstream(home + name) << "the user's earlier file";
    fs::permissions(home + name, fs::perms(0664));
  }
  const Outcome over = RunZvxl(saves);
  ASSERT_EQ(over.status, 0) << over.err;
  for (const char* name : {"/book.zvw", "/r.zvx"}) {
    EXPECT_NE(ReadFile(home + name), "the user's earlier file") << name;
    EXPECT_EQ(fs::status(home + name).permissions(), fs::perms(0664)) << name;
    fs::remove(home + name);
  }

  const mode_t former = ::umask(027);
  const Outcome fresh = RunZvxl(saves);
  ::umask(former);
  ASSERT_EQ(fresh.status, 0) << fresh.err;
  for (const char* name : {"/book.zvw", "/r.zvx"})
    EXPECT_EQ(fs::status(home + name).permissions(), fs::perms(0640)) << name;
}

// A parentage subset made in the navigator from Camping chosen in the dimension viewer, dragged
// from the subset viewer to the right of the last column and placed on a new worksheet: that
// worksheet is named after the cube and shows Camping's children after the columns it had, with
// their sums; the worksheet the navigator was opened for keeps its crosstab.
TEST(ZvxlScripts, AParentageSubsetOfTheNavigatorPlacedOnANewWorksheetShowsItsMembers) {
  const Outcome run = RunZvxl(
      "navigator\n> tree 753 select \"All products/Camping\"\n"
      "> menu \"Explore/Subsets/Parentage...\"\n"
      "> [Parentage Subset] expect Category: Camping\n> click \"Next level children\"\n"
      "> click \"Save Subset\"\n> click Close\n"
      "> [Navigator] drag tree 752 \"Next level children of (Camping)\" to 0 4 2\n"
      "> menu \"File/Place In/New worksheet\"\nsheet\nshow\nsheet Sheet1\nshow\n");
  ASSERT_EQ(run.status, 0) << run.err;
  ASSERT_THAT(run.out, ::testing::HasSubstr("* sales\n  Sheet1\nFilter: "));
  EXPECT_THAT(run.out, ::testing::EndsWith(kDefaultCrosstab));
  const std::string placed = run.out.substr(run.out.find("Filter: "));
  const auto tables = PrintedTables(placed);
  ASSERT_EQ(tables.size(), 2u) << placed;
  const std::vector<std::string> columns = tables.front().second.at(1);
  ASSERT_GE(columns.size(), 5u) << placed;
  EXPECT_EQ(std::vector(columns.begin() + 1, columns.begin() + 5),
            (std::vector<std::string>{"All products", "Camping", "Hiking", "Winter"}));
  EXPECT_EQ(std::vector(columns.begin() + 5, columns.end()), FactSums({}).Children("Camping"));
  EXPECT_EQ(ExpectFactSums(placed), 18 + 12);  // the new worksheet, then Sheet1
}

// Expects the parts in the text, each after the one before.
void ExpectInOrder(const std::string& text, const std::vector<std::string>& parts) {
  std::size_t at = 0;
  for (const std::string& part : parts) {
    at = text.find(part, at);
    if (at == std::string::npos) {
      ADD_FAILURE() << "missing in its place: " << part << "\n" << text;
      return;
    }
  }
}

// The trees' clicks with Ctrl and Shift held and their double clicks follow the trees' selection
// rules: the dimension viewer selects freely; the subset viewer keeps one subset's family, a
// subset with all its members, and never its root, so the subset's menu still opens.
TEST(ZvxlScripts, TheTreesClicksFollowTheirSelectionRules) {
  const std::string subset = "Contains \"\"Q1\"\" (Long name in All dimensions)";
  const std::string member = "> tree 752 select \"" + subset + "/Q1 2023 - Time/2023\" ctrl\n>\n";
  const std::string whole = "> tree 752 select \"" + subset + "\" ctrl\n>\n";
  const Outcome run = RunZvxl(
      "navigator\n> tree 753 select \"All products/Camping\"\n"
      "> tree 753 select \"All products/Winter\" ctrl\n>\n> tree 753 select World shift\n>\n"
      "> dblclick tree 753 Time\n>\n> menu \"Explore/Subsets/Find...\"\n"
      "> [Find in Cube] type 1207 \"Q1\"\n> click 1231\n> click 1228\n> click 2\n"
      "> [Navigator] dblclick tree 752 \"" +
      subset + "\"\n>\n" + member + member + whole + whole + "> context-menu tree 752 \"" + subset +
      "\"\n> choose \"Delete\"\n> [Navigator]\n> key Esc\n> [Zorvane for Excel] no\n");
  ASSERT_EQ(run.status, 0) << run.err;
  const auto subsets = [](const char* marks) {
    return std::string("  752 tree:\n       - 25 Subset Definitions\n        ") + marks[0] +
           "- 34 Contains \"Q1\" (Long name in All dimensions)\n          " + marks[1] +
           "  26 Q1 2023 - Time/2023\n          " + marks[2] + "  30 Q1 2024 - Time/2024\n";
  };
  ExpectInOrder(run.out, {"         - 3 All products\n"
                          "          >+ 10 Camping\n"
                          "           + 11 Hiking\n"
                          "          >+ 12 Winter\n"
                          "         + 4 World\n",
                          "32801 \"Parentage Subset\" (disabled)",
                          "           + 10 Camping\n"
                          "           + 11 Hiking\n"
                          "          >+ 12 Winter\n"
                          "        >+ 4 World\n",
                          "        >- 2 Time\n"
                          "           + 7 2023\n",
                          "32801 \"Parentage Subset\" | ", subsets(">>>"), subsets("  >"),
                          subsets(">>>"), subsets("   "), subsets(">>>"),
                          "[Context menu]\n  &Edit\n  &Delete\n", "  752 tree:\n  Zorvane "});
}

// Each kind of subset made in the navigator is edited from the subset viewer's context menu: Edit
// opens the subset's own dialog in its edit mode, and what it is given changes the subset's
// members in the viewer, and the report that shows it.
TEST(ZvxlScripts, ASubsetIsEditedFromTheSubsetViewersContextMenu) {
  const struct {
    const char* kind;
    std::string make;
    std::string node;
    std::string edit;
    std::vector<std::string> shown;  // in the order shown: the dialog in edit mode, the edit
    std::string gone;                // from the subset viewer at the end
  } cases[] = {
      {"find",
       "> menu \"Explore/Subsets/Find...\"\n"
       "> [Find in Cube] type 1207 \"Q1\"\n> click 1231\n> click 1228\n> click 2\n",
       "Contains \"\"Q1\"\" (Long name in All dimensions)",
       "> [Find in Cube] type 1207 \"Q2\"\n> click 1231\n"
       "> [Navigator] tree 752 expand \"Contains \"\"Q2\"\" (Long name in All dimensions)\"\n",
       {"  1207 edit \"Q1\", list: >Q1\n", "  1231 <OK> (default) (disabled)\n  2 <Cancel>\n",
        " Contains \"Q2\" (Long name in All dimensions)\n", " Q2 2023 - Time/2023\n",
        " Q2 2024 - Time/2024\n"},
       " Q1 2024 - Time/2024\n"},
      {"parentage",
       "> tree 753 select \"All products/Camping\"\n> menu \"Explore/Subsets/Parentage...\"\n"
       "> [Parentage Subset] click \"Next level children\"\n> click \"Save Subset\"\n"
       "> click Close\n"
       "> [Navigator] drag tree 752 \"Next level children of (Camping)\" to 0 4 2\n",
       "Next level children of (Camping)",
       "> [Parentage Subset] click \"Next two levels' children\"\n> ok\n",
       {"  1125 (o) &Next level children\n", "  1 <OK> (default) (disabled)\n  1128 <&Close>\n",
        "  59393 status: 5 rows x 9 columns | \n", " Next two levels' children of (Camping)\n"},
       " Next level children of (Camping)\n"},
      {"advanced",
       "> menu \"Explore/Subsets/Advanced...\"\n"
       "> [Advanced Subset] type 1130 \"Quarters of 2024\"\n> check 1137 \"Quarter\" on\n"
       "> page \"Parent\"\n> expand 1165 \"Time\"\n> select 1165 \"Time/2024\"\n> click 1148\n"
       "> click 1030\n> click 1147\n",
       "Quarters of 2024",
       "> [Advanced Subset] check 1137 \"Month\" on\n> check 1137 \"Quarter\" off\n"
       "> type 1130 \"Months of 2024\"\n> ok\n"
       "> [Navigator] tree 752 expand \"Months of 2024\"\n",
       {"  1130 edit \"Quarters of 2024\"\n", "  1030 <OK> (default)\n  1147 <Cancel>\n",
        " Months of 2024\n", " Jan 2024 - Time/2024/Q1 2024\n", " Dec 2024 - Time/2024/Q4 2024\n"},
       " Jan 2023 - Time/2023/Q1 2023\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    const Outcome run =
        RunZvxl("navigator\n" + c.make + "> [Navigator] context-menu tree 752 \"" + c.node +
                "\"\n> choose \"Edit\"\n" + c.edit + ">\n> key Esc\n> [Zorvane for Excel] no\n");
    ASSERT_EQ(run.status, 0) << run.err;
    const std::size_t menu = run.out.find("[Context menu]\n  &Edit\n  &Delete\n");
    ASSERT_NE(menu, std::string::npos) << run.out;
    const std::string after = run.out.substr(menu);
    ExpectInOrder(after, c.shown);
    EXPECT_THAT(after.substr(after.rfind("  752 tree:")),
                ::testing::Not(::testing::HasSubstr(c.gone)));
  }
}

// A subset dropped on the grid and then deleted from the subset viewer's context menu leaves the
// report, on the grid, in the status bar and in the scroll bar; Undo brings back the definition
// and the subset in the report.
TEST(ZvxlScripts, ADroppedSubsetDeletedInTheSubsetViewerComesBackWithUndo) {
  const Outcome run = RunZvxl(
      "navigator\n> tree 753 select \"All products/Camping\"\n"
      "> menu \"Explore/Subsets/Parentage...\"\n"
      "> [Parentage Subset] click \"Next level children\"\n> click \"Save Subset\"\n"
      "> click Close\n"
      "> [Navigator] drag tree 752 \"Next level children of (Camping)\" to 0 4 2\n>\n"
      "> context-menu tree 752 \"Next level children of (Camping)\"\n> choose \"Delete\"\n"
      "> [Dialog] click \"Delete all affected subsets from the report\"\n> ok\n"
      "> [Navigator]\n> menu \"Edit/Undo\"\n>\n> menu \"File/Place In/Current worksheet\"\nshow\n");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string dropped =
      "  59393 status: 4 rows x 7 columns | \n"
      "  report: rows 0 to 3 of 4, columns 0 to 5 of 7, selection 0 4 to 0 4\n"
      "  752 scroll bar: 0 (0 to 9999, page 7500)\n";
  const std::size_t asked = run.out.find(
      "[Dialog]\n  1004 There are subsets in this report which are based on this definition.\n");
  ASSERT_NE(asked, std::string::npos) << run.out;
  EXPECT_THAT(run.out.substr(0, asked), ::testing::HasSubstr(dropped));
  const std::size_t undone = run.out.rfind("  59393 status: ");
  const std::string deleted = run.out.substr(asked, undone - asked);
  EXPECT_THAT(deleted, ::testing::HasSubstr(
                           "  59393 status: 4 rows x 5 columns | \n"
                           "  report: rows 0 to 3 of 4, columns 0 to 4 of 5, selection 0 4 to 0 4\n"
                           "  208 grid: "));
  EXPECT_THAT(deleted, ::testing::HasSubstr("  752 tree:\n  Zorvane Dimension Line:\n"));
  EXPECT_THAT(run.out.substr(undone), ::testing::StartsWith(dropped));
  EXPECT_THAT(run.out.substr(undone),
              ::testing::HasSubstr("- 25 Subset Definitions\n         + 32 Next level children "
                                   "of (Camping)\n"));
  const std::string placed = run.out.substr(run.out.rfind("Filter: "));
  EXPECT_THAT(placed, ::testing::HasSubstr(
                          "1        All products  Camping  Hiking  Winter    Tents     Stoves\n"));
  EXPECT_EQ(ExpectFactSums(placed), 3 * 6);
}

TEST(ZvxlScripts, QueryFormulasShowTheSameValuesThroughTheWorksheetFunctions) {
  const Outcome run = RunZvxl("properties 0x80\nupdate\nshow\nshow formulas\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_THAT(run.out, ::testing::StartsWith(kDefaultCrosstab));
  const std::string formulas = run.out.substr(std::string(kDefaultCrosstab).size());
  EXPECT_EQ(std::count(formulas.begin(), formulas.end(), '\n'), 6);
  int queries = 0;
  for (std::size_t at = 0;
       (at = formulas.find("=ZVQuery(GetWB(), \"" + kCube, at)) != std::string::npos; ++at)
    ++queries;
  EXPECT_EQ(queries, 12);
}

// A category is named in any case of its letters, those beyond ASCII too.
TEST(ZvxlScripts, ACategoryIsFoundByItsNameInLowerCase) {
  const Outcome run = RunZvxl("context 3 europe\ncontext 3 österreich\nshow\n");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::size_t table =
      run.out.find("Filter: Time | All products | Österreich | All channels | Revenue\n");
  ASSERT_NE(table, std::string::npos) << run.out;
  EXPECT_EQ(ExpectFactSums(run.out.substr(table)), 12);
}

TEST(ZvxlScripts, ChoosingAMeasureARegionAndAYearShowsTheirSumsUnderTheirFilterLine) {
  const Outcome run = RunZvxl(
      "context 5\ncontext 5 COST\nshow\ncontext 3 Europe\nshow\ncontext 1 2024\nshow\ncontext\n");
  ASSERT_EQ(run.status, 0) << run.err;
  // The measures' popup as it opens: the parent's sub-popup, the current measure, no children.
  EXPECT_THAT(run.out, ::testing::StartsWith("Measures\n"
                                             "  Measures\n"
                                             "  ----\n"
                                             "  Revenue  *\n"
                                             "  Cost\n"
                                             "  Units sold\n"
                                             "  Margin\n"
                                             "  Margin %\n"
                                             "  Discount rate\n"
                                             "----\n"
                                             "Revenue  *\n"
                                             "Filter: Time | All products | World | All channels | "
                                             "Cost\n"
                                             "   A     B             C        D       E\n"
                                             "1        All products  Camping  Hiking  Winter\n"
                                             "2  Time       1120840   385408  508224  227208\n"));
  EXPECT_THAT(run.out,
              ::testing::HasSubstr("Filter: Time | All products | Europe | All channels | Cost\n"));
  EXPECT_THAT(run.out, ::testing::EndsWith("1  2024\n2  All products\n3  Europe\n4  All channels\n"
                                           "5  Cost\n"));
  const std::string tables = run.out.substr(run.out.find("Filter: "));
  EXPECT_EQ(ExpectFactSums(tables.substr(0, tables.rfind("1  2024\n"))), 36);
}

TEST(ZvxlScripts, EachWorksheetShowsItsOwnContextOnTheFilterBar) {
  const Outcome run = RunZvxl(
      "context 5 Cost\nsheet Other\ncontext\nshow\nattach\ncontext 3 \"North America\"\n"
      "sheet Sheet1\ncontext\nsheet Other\nshow\n");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string not_report =
      "Zorvane filter  (disabled: This control is only available for Zorvane for Excel sheets)\n"
      "(empty)\n";
  const std::string sheet1 = "1  Time\n2  All products\n3  World\n4  All channels\n5  Cost\n";
  ASSERT_THAT(run.out, ::testing::StartsWith(not_report + sheet1 + "Filter: "));
  const std::string other = run.out.substr((not_report + sheet1).size());
  EXPECT_THAT(other, ::testing::StartsWith(
                         "Filter: Time | All products | North America | All channels | Revenue\n"));
  EXPECT_EQ(ExpectFactSums(other), 12);
}

TEST(ZvxlScripts, QueryFormulasShowTheValuesOfANewContext) {
  const Outcome run = RunZvxl("properties 0x80\nupdate\ncontext 5 COST\nshow\nshow formulas\n");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::size_t formulas = run.out.find("Filter: ", 1);
  ASSERT_NE(formulas, std::string::npos);
  const std::string values = run.out.substr(0, formulas);
  EXPECT_THAT(values,
              ::testing::StartsWith("Filter: Time | All products | World | All channels | Cost\n"));
  EXPECT_EQ(ExpectFactSums(values), 12);
  int queries = 0;
  for (std::size_t at = formulas;
       (at = run.out.find("=ZVQuery(GetWB(), ", at)) != std::string::npos; ++at)
    ++queries;
  EXPECT_EQ(queries, 12);
}

// A query formula copied out of a crosstab by one zvxl and typed beside the crosstab in another
// shows the value of its cell; refreshing the workbook's formulas caches that value exactly as
// the crosstab caches it.
TEST(ZvxlScripts, ACopiedQueryFormulaCachesTheValueItShows) {
  const Outcome copied = RunZvxl("properties 0x80\nupdate\nshow formulas\n");
  ASSERT_EQ(copied.status, 0) << copied.err;
  // The arguments of C3 (2023, Camping): the second query formula of row 3.
  const std::regex query(
      "=ZVQuery\\(GetWB\\(\\), \"[^\"]*\", \"([^\"]*)\", \"([^\"]*)\", \"([^\"]*)\"");
  const std::string row3 = copied.out.substr(copied.out.find("\n3  "));
  std::sregex_iterator match(row3.begin(), row3.end(), query);
  ASSERT_NE(++match, std::sregex_iterator());
  const std::string context = (*match)[1], key = (*match)[2], cached = (*match)[3];

  const std::string typed = "=ZVQuery(GetWB(), \"\"" + kCube + "\"\", \"\"" + context +
                            "\"\", \"\"" + key + "\"\", \"\"stale\"\", \"\"EUR\"\")";
  const Outcome run = RunZvxl("enter H2 \"" + typed +
                              "\"\nshow\nrefresh-formulas\nrefresh-formulas\nshow formulas\n");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string row2 = run.out.substr(run.out.find("\n2  ") + 1);
  const std::string shown = row2.substr(0, row2.find('\n'));
  EXPECT_DOUBLE_EQ(std::stod(shown.substr(shown.rfind(' ') + 1)),
                   FactSums({}).Sum("2023", "Camping"));
  EXPECT_THAT(run.out,
              ::testing::HasSubstr("refreshed 1 query formula\nrefreshed 0 query formulas\n"));
  EXPECT_THAT(run.out, ::testing::HasSubstr("\", \"" + key + "\", \"" + cached + "\", \"EUR\")"));
}

struct QueryArguments {
  std::string context, key, cached;
};

// The context, measure and cached value of the query formula of C3 (2023, Camping) of the default
// crosstab laid out as formulas over the cube.
QueryArguments QueryArgumentsOfC3(const std::string& cube) {
  const Outcome copied =
      RunZvxl("properties 0x80\nupdate\nshow formulas\n", "open \"" + cube + "\"; attach");
  EXPECT_EQ(copied.status, 0) << copied.err;
  const std::regex query(
      "=ZVQuery\\(GetWB\\(\\), \"[^\"]*\", \"([^\"]*)\", \"([^\"]*)\", \"([^\"]*)\"");
  const std::string row3 = copied.out.substr(copied.out.find("\n3  "));
  std::sregex_iterator match(row3.begin(), row3.end(), query);
  if (match == std::sregex_iterator() || ++match == std::sregex_iterator()) return {};
  return {(*match)[1], (*match)[2], (*match)[3]};
}

// The query formula of C3, typed with its quotes doubled for the shell, its cached value replaced
// by "stale"; and the cached value the crosstab gave it.
std::pair<std::string, std::string> CopiedQueryFormula(const std::string& cube) {
  const QueryArguments c3 = QueryArgumentsOfC3(cube);
  if (c3.key.empty()) return {};
  return {"=ZVQuery(GetWB(), \"\"" + cube + "\"\", \"\"" + c3.context + "\"\", \"\"" + c3.key +
              "\"\", \"\"stale\"\", \"\"EUR\"\")",
          c3.cached};
}

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

// The open dialog's answer to `open` without a name: the location a person types.
std::string OpenThroughDialog(const std::string& location) {
  return "open\n> [Open] type 1001 " + Quoted(location) + "\n> ok\n";
}

// A drilled sheet's sub-cube saved through save-as (its "!" left out of the name) opens in a new
// zvxl through the open dialog, and every number of its crosstab is the sum of the sub-cube
// file's own facts.
TEST(ZvxlScripts, ASubCubeSavedThroughSaveAsOpensInANewSession) {
  const std::string home = win::HomeFolder();
  const Outcome saved = RunZvxl("drill A3\nsave-as\n> [Save As] type 1152 " +
                                Quoted(home + "/sub!.mdc") + "\n> ok\n");
  ASSERT_EQ(saved.status, 0) << saved.err;
  ASSERT_TRUE(std::filesystem::is_regular_file(home + "/sub.mdc"));
  const Outcome opened = RunZvxl(OpenThroughDialog(home + "/sub.mdc") + "attach\nshow\n", "sheet");
  ASSERT_EQ(opened.status, 0) << opened.err;
  const std::string crosstab = opened.out.substr(opened.out.find("Filter: "));
  EXPECT_EQ(crosstab, kDefaultCrosstab);
  EXPECT_EQ(ExpectFactSums(crosstab, home + "/sub.mdc"), 12);
}

// A report saved through save-as (the extension given by the dialog) opens in a new zvxl through
// the open dialog on a new worksheet, as it was; so does the desktop product's sample report.
TEST(ZvxlScripts, AReportSavedThroughSaveAsOpensInANewSession) {
  const std::string home = win::HomeFolder();
  const Outcome saved = RunZvxl("drill A3\nshow\nsave-as\n> [Save As] type 1152 " +
                                Quoted(home + "/saved") + "\n> ok\n");
  ASSERT_EQ(saved.status, 0) << saved.err;
  const Outcome opened = RunZvxl(OpenThroughDialog(home + "/saved.zvx") + "show\nsheet\n", "sheet");
  ASSERT_EQ(opened.status, 0) << opened.err;
  EXPECT_THAT(opened.out, ::testing::HasSubstr(saved.out.substr(0, saved.out.find("[Save As]"))));
  EXPECT_THAT(opened.out, ::testing::HasSubstr("* Sheet1 (2)"));

  const Outcome desktop =
      RunZvxl(OpenThroughDialog(ZVDS_SAMPLES_DIR "/sales-desktop.zvx") + "show\n", "sheet");
  ASSERT_EQ(desktop.status, 0) << desktop.err;
  const std::string crosstab = desktop.out.substr(desktop.out.find("Filter: "));
  EXPECT_EQ(ExpectFactSums(crosstab), 28);
  for (const auto& entry : std::filesystem::directory_iterator(home))
    EXPECT_NE(entry.path().extension(), ".tmp") << "the converter's file is gone";
}

// A report saved by one zvxl (query formulas, drilled, a query formula copied beside it, another
// context) comes back alive in another: the same table, drilling works, and the copied formula
// keeps the value it showed as its cached argument.
TEST(ZvxlScripts, ASavedWorkbookOpensAgainWithItsReportInANewSession) {
  const auto [typed, cached] = CopiedQueryFormula(kCube);
  ASSERT_FALSE(typed.empty());
  const std::string book = Quoted(win::HomeFolder() + "/book.zvw");
  const Outcome saved = RunZvxl("properties 0x80\nupdate\ndrill A3\nenter H2 \"" + typed +
                                "\"\ncontext 3 Europe\nshow\nsave " + book + "\nquit\n");
  ASSERT_EQ(saved.status, 0) << saved.err;
  EXPECT_THAT(saved.out, ::testing::StartsWith("Filter: Time | All products | Europe"));

  const Outcome loaded = RunZvxl("show\nshow formulas\ndrill A4\nshow\n", "load " + book);
  ASSERT_EQ(loaded.status, 0) << loaded.err;
  EXPECT_THAT(loaded.out, ::testing::StartsWith(saved.out));
  const std::string formulas = loaded.out.substr(saved.out.size());
  EXPECT_THAT(formulas, ::testing::HasSubstr("\", \"" + cached + "\", \"EUR\")"))
      << "H2 caches the value it showed, as the crosstab cached it";
  const std::string drilled = formulas.substr(formulas.find("Filter: ", 1));
  EXPECT_THAT(drilled, ::testing::HasSubstr("\n 5  Jan 2023 "));
  const std::string row2 = saved.out.substr(saved.out.find("\n2  ") + 1);
  const std::string shown = row2.substr(0, row2.find('\n'));
  EXPECT_DOUBLE_EQ(std::stod(shown.substr(shown.rfind(' ') + 1)),
                   FactSums({}).Sum("2023", "Camping"));
  EXPECT_EQ(ExpectFactSums(saved.out), 28);
  EXPECT_EQ(ExpectFactSums(drilled), 40);
}

// The last table a run printed.
std::string LastTable(const std::string& out) { return out.substr(out.rfind("Filter: ")); }

// What a report hid, placed and suppressed when its workbook was saved is what a load shows,
// however many runs it went through: every run after the first loads the workbook the one before
// saved, changes it and saves it again; a last load, and an update after it, show the last run's
// table.
TEST(ZvxlScripts, AWorkbookSavedAfterALoadOpensAsItWasSaved) {
  const std::string book = Quoted(win::HomeFolder() + "/book.zvw");
  const std::string find = "navigator\n> size 1600x900\n> menu \"Explore/Subsets/Find...\"\n";
  const auto found = [&](const std::string& text) {
    return find + "> type 1207 \"" + text + "\"\n> click 1231\n> click 1228\n> cancel\n" +
           "> drag tree 752 \"Contains \"\"" + text + "\"\" (Long name in All dimensions)\" to ";
  };
  const std::string place = "> menu \"File/Place In/Current worksheet\"\n";
  const std::string hide = "navigator\n> size 1600x900\n> cell 0 6\n> menu \"View/Hide/";
  // A rank by All products, its column then hidden.
  const auto ranked = [&](const std::string& settings) {
    return "> cell 1 1\n> menu \"Explore/Rank...\"\n> [Rank] " + settings +
           "ok\n> [Navigator] cell 0 2\n> menu \"View/Hide/Selected Categories\"\n" + place;
  };
  const std::string top_two = "navigator\n" + ranked("click 1098\n> type 1101 \"2\"\n> ");
  const struct {
    const char* what;
    std::vector<std::string> runs;
  } cases[] = {
      {"a member of a subset hidden after a load",
       {found("Tent") + "0 4 2\n" + place, hide + "Selected Categories\"\n" + place, ""}},
      {"the members beside a subset's member hidden after a load",
       {found("Tent") + "0 4 2\n" + place, hide + "Unselected Categories\"\n" + place}},
      {"a subset placed twice side by side",
       {found("Q1") + "3 0 4\n> drag tree 752 \"Contains \"\"Q1\"\" (Long name in All "
                      "dimensions)\" to 3 0 4\n" + place,
        ""}},
      {"a column suppressed before the rows went",
       {"navigator\n> size 1600x900\n> cell 0 1\n> menu \"Explore/Drill Down to Lowest Level\"\n"
        "> menu \"Explore/Suppress Zeros/Columns Only\"\n" + place + "delete-level A3\n",
        ""}},
      {"a hidden rank keeping the top 2", {top_two}},
      {"a hidden rank keeping the top 2, shown after a load",
       {top_two, "navigator\n> menu \"View/Unhide\"\n" + place}},
      {"a hidden rank sorting a find subset",
       {found("Q") + "1 0 5\n> select 9 0 11 0\n> menu \"Edit/Delete/Category\"\n" + ranked("")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string saved;
    for (std::size_t i = 0; i < c.runs.size(); ++i) {
      const Outcome run = RunZvxl(c.runs[i] + "show\nsave " + book + "\n",
                                  i == 0 ? kOpenAndAttach : "load " + book);
      ASSERT_EQ(run.status, 0) << run.err;
      saved = LastTable(run.out);
    }
    const Outcome loaded = RunZvxl("show\nupdate\nshow\n", "load " + book);
    ASSERT_EQ(loaded.status, 0) << loaded.err;
    EXPECT_EQ(loaded.out, saved + saved);
  }
}

// A report saved and loaded again is the report that was saved, at every cycle: the report file
// written after each load is the one written before it (its subsets in their order, the
// worksheet's properties), a workbook saved after a load is saved again to the same bytes (its
// XCodes in one order), and the step that follows a load shows what it showed in the run that
// saved: with update-categories on, an update brings back a category deleted after the load.
TEST(ZvxlScripts, ASavedReportIsTheSameAcrossSaveAndLoadCycles) {
  const std::string home = win::HomeFolder();
  const auto book = [&](int i) { return home + "/cycle" + std::to_string(i) + ".zvw"; };
  const auto report = [&](int i) { return home + "/cycle" + std::to_string(i) + ".zvx"; };
  const std::string place = "> menu \"File/Place In/Current worksheet\"\n";
  const struct {
    const char* what;
    std::string layout, next;
  } cases[] = {
      {"a parentage subset made before a find subset",
       "navigator\n> tree 753 select \"Time/2023\"\n> menu \"Explore/Subsets/Parentage...\"\n"
       "> [Parentage Subset] click \"Next level children\"\n> click \"Save Subset\"\n"
       "> click Close\n> [Navigator] menu \"Explore/Subsets/Find...\"\n"
       "> [Find in Cube] type 1207 \"Tent\"\n> click 1231\n> click 1228\n> click 2\n"
       "> [Navigator] " + place.substr(2),
       ""},
      {"a deleted quarter brought back by an update",
       "drill A4\nnavigator\n> cell 4 0\n> menu \"Edit/Delete/Category\"\n" + place +
           "properties +update-categories\nupdate\n",
       "navigator\n> cell 5 0\n> menu \"Edit/Delete/Category\"\n" + place + "update\nshow\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome saved = RunZvxl(c.layout + "save " + Quoted(book(0)) + "\nwrite-report " +
                                  Quoted(report(0)) + "\n" + c.next);
    ASSERT_EQ(saved.status, 0) << saved.err;
    for (int i = 1; i <= 2; ++i) {
      const Outcome cycle = RunZvxl("save " + Quoted(book(i)) + "\nwrite-report " +
                                        Quoted(report(i)) + "\n" + c.next,
                                    "load " + Quoted(book(i - 1)));
      ASSERT_EQ(cycle.status, 0) << cycle.err;
      if (!c.next.empty()) {
        EXPECT_EQ(LastTable(cycle.out), LastTable(saved.out)) << i;
      }
      EXPECT_EQ(ReadFile(report(i)), ReadFile(report(0))) << i;
    }
    EXPECT_EQ(ReadFile(book(2)), ReadFile(book(1)));
  }
}

// A report with ranks or hides comes back as it was shown: each layout is saved as a workbook and
// written as a report file; a load in a fresh zvxl, an update after it, and the report file read
// back in another show the saved table, whatever the ranks would decide again from their
// ordinals; where a case says so, that report written again at once is the bytes it was read
// from.
TEST(ZvxlScripts, RankedAndHiddenReportsReadBackAsTheyWereShown) {
  const std::string book = Quoted(win::HomeFolder() + "/ranked.zvw");
  const std::string report_path = win::HomeFolder() + "/ranked.zvx";
  const std::string report = Quoted(report_path);
  const std::string again_path = win::HomeFolder() + "/again.zvx";
  const std::string place = "> menu \"File/Place In/Current worksheet\"\n";
  const std::string rank = "> menu \"Explore/Rank...\"\n";
  // A rank of the columns by Time keeping the top N.
  const auto top_columns = [&](const std::string& count) {
    return "> cell 1 1\n" + rank + "> click 1093\n> click 1098\n> type 1101 \"" + count + "\"\n";
  };
  const struct {
    const char* what;
    std::string script;
    bool written_again_as_read = false;
  } cases[] = {
      {"a rank, then the ranked axis's level deleted",
       "navigator\n" + rank + "> ok\n" + place + "delete-level A2\n"},
      {"rows drilled under a sorted rank that does not re-rank",
       "navigator\n" + rank + "> select 1115 \"Descending\"\n> check 1091 off\n> ok\n" + place +
           "drill A3\n"},
      {"rows without an ordinal under a top rank that does not re-rank",
       "navigator\n" + rank + "> click 1098\n> check 1091 off\n> ok\n"
       "> menu \"Explore/Subsets/Find...\"\n> click 2\n" + place +
           "navigator\n> select 4 1 4 1\n> menu \"Edit/Delete/Category\"\n> select 3 5 3 5\n"
           "> menu \"Edit/Delete/Category\"\n" + place + "drill C2\n"},
      {"channels outside the rows, ranks on both axes, rows hidden, zero columns suppressed",
       "navigator\n> drag tree 753 \"All channels\" to 2 0 1\n" + place + "drill A3\nnavigator\n" +
           rank + "> ok\n> context-menu 8 0\n> choose \"Hide/Selected Categories\"\n"
           "> context-menu 4 0\n> choose \"Suppress Zeros/Columns Only\"\n" + rank +
           "> ok\n> context-menu 3 0\n> choose \"Hide/Selected Categories\"\n" + place},
      {"channels outside the rows, the first one hidden",
       "navigator\n> drag tree 753 \"All channels\" to 2 0 1\n" + place + "drill A2\nnavigator\n"
       "> context-menu 1 0\n> choose \"Hide/Selected Categories\"\n" + place},
      {"a hidden top-1 rank whose one column was hidden",
       "navigator\n" + top_columns("1") + "> ok\n> [Navigator] cell 2 0\n"
       "> menu \"View/Hide/Selected Categories\"\n> cell 0 1\n"
       "> menu \"View/Hide/Selected Categories\"\n" + place},
      {"two ranks that do not re-rank, then a drill",
       "navigator\n" + top_columns("3") + "> ok\n> [Navigator] cell 1 1\n" + rank +
           "> click 1098\n> type 1101 \"2\"\n> check 1091 off\n> ok\n> [Navigator]\n" + place +
           "drill A3\n"},
      {"two ranks beside a region nested under every product, the region then deleted",
       "navigator\n> drag tree 753 \"World/Europe\" to 0 3 7\n" + place + "navigator\n> cell 2 2\n" +
           rank + "> check 1091 on\n> ok\n" + place + "navigator\n" + rank +
           "> click 1099\n> type 1104 \"3\"\n> ok\n" + place +
           "navigator\n> cell 1 4\n> menu \"Edit/Delete/Category\"\n" + place},
      {"a hidden governing rank of the rows, then a subset nested under every row",
       "navigator\n> cell 0 3\n> menu \"Explore/Drill Down to Lowest Level\"\n" + place +
           "navigator\n> cell 3 4\n" + rank + "> click 1099\n> type 1104 \"2\"\n> click 1103\n"
           "> select 1115 \"Descending\"\n> ok\n" + place + "navigator\n> dblclick 0 1\n" + place +
           "navigator\n> select 0 1 0 3\n> context-menu 0 1\n> choose \"Hide/Selected Categories\"\n" +
           place + "navigator\n> menu \"Explore/Swap Rows and Columns\"\n" + place +
           "navigator\n> context-menu 1 0\n> choose \"Delete Category\"\n" + place +
           "navigator\n> menu \"Explore/Subsets/Find...\"\n> [Find in Cube] type 1207 \"Tent\"\n"
           "> click 1231\n> click 1228\n> click 2\n> [Navigator] drag tree 752 "
           "\"Contains \"\"Tent\"\" (Long name in All dimensions)\" to 2 1 1\n" + place},
      {"a top rank of the rows that does not re-rank, repeated under each member of a subset",
       "navigator\n" + rank + "> click 1092\n> click 1098\n> type 1101 \"2\"\n> check 1091 off\n"
       "> ok\n> menu \"Explore/Subsets/Advanced...\"\n> [Advanced Subset] type 1130 \"Years\"\n"
       "> check 1137 \"Year\" on\n> click 1030\n> click 1147\n"
       "> [Navigator] drag tree 752 \"Years\" to 0 2 8\n" + place},
      {"a level of rows added under the labels a bottom rank of the rows had left out",
       "navigator\n> cell 3 0\n" + rank + "> click 1099\n> type 1104 \"1\"\n> ok\n" + place +
           "navigator\n> cell 1 4\n" + rank + "> click 1099\n> type 1104 \"1\"\n> ok\n" + place +
           "navigator\n> cell 0 2\n> menu \"View/Hide/Selected Categories\"\n" + place +
           "navigator\n> menu \"Explore/Subsets/Find...\"\n> [Find in Cube] type 1207 \"Europe\"\n"
           "> click 1231\n> click 1228\n> click 2\n> [Navigator] drag tree 752 "
           "\"Contains \"\"Europe\"\" (Long name in All dimensions)\" to 2 0 2\n" + place},
      {"a column hidden from a data cell below a branch shorter than its neighbour's",
       "navigator\n> drag tree 753 \"All channels\" to 0 3 4\n" + place +
           "navigator\n> cell 3 2\n> menu \"View/Hide/Selected Categories\"\n" + place},
      {"a hidden rank of the rows, then channels nested below the rows",
       "navigator\n> cell 2 1\n" + rank + "> select 1115 \"None\"\n> ok\n" + place +
           "navigator\n> context-menu 0 2\n> choose \"Hide/Selected Categories\"\n" + place +
           "navigator\n> menu \"Explore/Swap Rows and Columns\"\n" + place +
           "navigator\n> drag tree 753 \"All channels\" to 1 1 1\n" + place,
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome run = RunZvxl(c.script + "show\nsave " + book + "\nwrite-report " + report + "\n");
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string saved = LastTable(run.out);
    const Outcome loaded = RunZvxl("show\nupdate\nshow\n", "load " + book);
    ASSERT_EQ(loaded.status, 0) << loaded.err;
    EXPECT_EQ(loaded.out, saved + saved);
    std::filesystem::remove(again_path);
    const Outcome read = RunZvxl("write-report " + Quoted(again_path) + "\nupdate\nshow\n",
                                 "read-report " + report + " here");
    ASSERT_EQ(read.status, 0) << read.err;
    EXPECT_EQ(read.out, saved);
    if (c.written_again_as_read) {
      EXPECT_EQ(ReadFile(again_path), ReadFile(report_path));
    }
  }
}

// Ranks made in the navigator, the governing one hidden, a rank made and undone, Unhide, and a
// rank that sorts ascending: one rank governs the columns, the one the worksheet's rows are
// ordered by, so the report written and read back, and the workbook saved and loaded, show the
// rows in the worksheet's order.
TEST(ZvxlScripts, OneRankGovernsAfterAHiddenRankAndAnUndoSoTheReadBackKeepsTheOrder) {
  const std::string report = Quoted(win::HomeFolder() + "/ranked.zvx");
  const std::string book = Quoted(win::HomeFolder() + "/ranked.zvw");
  const std::string rank = "> menu \"Explore/Rank...\"\n> [Rank] ok\n> [Navigator]\n";
  const Outcome run = RunZvxl(
      "navigator\n> size 1600x900\n> cell 4 1\n" + rank + "> cell 6 5\n" + rank +
      "> select 5 5 3 2\n> menu \"View/Hide/Unselected Categories\"\n> dblclick 1 0\n"
      "> cell 0 1\n> menu \"View/Hide/Selected Categories\"\n> cell 4 5\n" + rank +
      "> menu \"Edit/Undo\"\n> dblclick 5 0\n> menu \"View/Unhide\"\n> cell 7 4\n"
      "> menu \"Explore/Rank...\"\n> [Rank] select \"Sort ordinals:\" Ascending\n> ok\n"
      "> [Navigator] menu \"File/Place In/Current worksheet\"\nshow\nsave " + book +
      "\nwrite-report " + report + "\nread-report " + report + "\nshow\n");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::size_t first = run.out.find("Filter: ");
  ASSERT_NE(first, std::string::npos) << run.out;
  const std::string shown = run.out.substr(first, run.out.find("Filter: ", first + 1) - first);
  EXPECT_NE(shown.find("Rank(Camping)"), std::string::npos) << shown;
  EXPECT_EQ(LastTable(run.out), shown);
  const std::string written = ReadFile(win::HomeFolder() + "/ranked.zvx");
  std::size_t governing = 0;
  for (std::size_t at = 0; (at = written.find("IsGoverning=\"true\"", at)) != std::string::npos; ++at)
    ++governing;
  EXPECT_EQ(governing, 1u) << written;
  const Outcome loaded = RunZvxl("show\n", "load " + book);
  ASSERT_EQ(loaded.status, 0) << loaded.err;
  EXPECT_EQ(LastTable(loaded.out), shown);
}

// A workbook saved against a copy of the cube, with a query formula beside its crosstab, loads
// after the copy moved: the path typed in the missing-cube dialog brings the report back, and the
// formula outside the crosstab names the new path once the worksheet is refreshed.
TEST(ZvxlScripts, AMovedCubesWorkbookRepointsItsQueryFormulas) {
  const std::string home = win::HomeFolder();
  const std::string copy = home + "/copy.mdc", moved = home + "/moved-copy.mdc";
  std::filesystem::copy_file(kCube, copy);
  const auto [typed, cached] = CopiedQueryFormula(copy);
  ASSERT_FALSE(typed.empty());
  const std::string book = Quoted(home + "/copy.zvw");
  const Outcome saved = RunZvxl("enter H2 \"" + typed + "\"\nshow\nsave " + book + "\n",
                                "open " + Quoted(copy) + "; attach");
  ASSERT_EQ(saved.status, 0) << saved.err;
  std::filesystem::rename(copy, moved);
  const Outcome loaded = RunZvxl("load " + book + "\n> ok\n> [Missing Cube] paste 1042 " +
                                     Quoted(moved) + "\n> ok\nshow\nrefresh\nshow formulas\n",
                                 "sheet");
  ASSERT_EQ(loaded.status, 0) << loaded.err;
  EXPECT_THAT(loaded.out, ::testing::HasSubstr(saved.out));
  const std::string formulas = loaded.out.substr(loaded.out.rfind("Filter: "));
  const std::string row2 = formulas.substr(formulas.find("\n2  ") + 1);
  EXPECT_THAT(row2.substr(0, row2.find('\n')),
              ::testing::HasSubstr("=ZVQuery(GetWB(), \"" + moved + "\""));
  EXPECT_THAT(formulas, ::testing::Not(::testing::HasSubstr("\"" + copy + "\"")));
}

// Two cubes of one workbook with two reports each come back, each worked through its own cube.
TEST(ZvxlScripts, TwoCubesWithTwoReportsEachOpenAgain) {
  const std::string other = win::HomeFolder() + "/other.mdc";
  std::filesystem::copy_file(kCube, other, std::filesystem::copy_options::overwrite_existing);
  const std::string book = Quoted(win::HomeFolder() + "/two.zvw");
  const std::string shows = "sheet Sheet1\nshow\nsheet A2\nshow\nsheet B1\nshow\nsheet B2\nshow\n";
  const Outcome saved =
      RunZvxl("sheet A2\nattach\ndrill C1\nopen " + Quoted(other) +
              "\nsheet B1\nattach\ncontext 3 Europe\nsheet B2\nattach\ndrill A3\n" + shows +
              "save " + book + "\n");
  ASSERT_EQ(saved.status, 0) << saved.err;
  const Outcome loaded = RunZvxl(
      shows + "sheet B2\ndrill A4\nupdate\nsheet A2\nupdate\nrefresh\nshow\n", "load " + book);
  ASSERT_EQ(loaded.status, 0) << loaded.err;
  EXPECT_THAT(loaded.out, ::testing::StartsWith(saved.out));
  EXPECT_EQ(ExpectFactSums(saved.out), 12 + 18 + 12 + 28);
  EXPECT_THAT(loaded.out.substr(saved.out.size()), ::testing::HasSubstr("Camping  Tents"));
}

// A report worksheet renamed after its workbook was saved is found under its new name once the
// workbook is saved again.
TEST(ZvxlScripts, AReportWorksheetRenamedBetweenTwoSavesOpensAgain) {
  const std::string book = Quoted(win::HomeFolder() + "/renamed.zvw");
  const Outcome first = RunZvxl("drill A3\nshow\nsave " + book + "\n");
  ASSERT_EQ(first.status, 0) << first.err;
  const Outcome second = RunZvxl("rename \"Sales \"\"2023\"\"\"\nsave\n", "load " + book);
  ASSERT_EQ(second.status, 0) << second.err;
  const Outcome third = RunZvxl("sheet\nshow\ndrill A4\n", "load " + book);
  ASSERT_EQ(third.status, 0) << third.err;
  EXPECT_EQ(third.out, "* Sales \"2023\"\n" + first.out);
}

// A second workbook loaded leaves the first open: `workbook` lists the open workbooks and brings
// one back to the front, with its worksheets, its report and its filter bar, which go on working.
TEST(ZvxlScripts, WorkbookListsTheOpenWorkbooksAndBringsOneBack) {
  const std::string book = Quoted(win::HomeFolder() + "/second.zvw");
  const Outcome saved = RunZvxl("save " + book + "\n", "sheet Notes");
  ASSERT_EQ(saved.status, 0) << saved.err;
  const Outcome run = RunZvxl("drill A3\nshow\nload " + book +
                              "\nworkbook\nsheet\nshow\nworkbook book1\nworkbook\nsheet\nshow\n"
                              "context 3 Europe\ndrill A4\nshow\n");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string drilled = run.out.substr(0, run.out.find("  Book1\n"));
  EXPECT_THAT(drilled, ::testing::StartsWith("Filter: Time | All products | World"));
  const std::string rest = run.out.substr(drilled.size());
  EXPECT_THAT(rest, ::testing::StartsWith("  Book1\n* second.zvw\n  Sheet1\n* Notes\n(empty)\n"
                                          "* Book1\n  second.zvw\n* Sheet1\n" +
                                          drilled + "Filter: Time | All products | Europe"));
  EXPECT_THAT(rest, ::testing::HasSubstr("\n 5  Jan 2023 "));
  EXPECT_EQ(ExpectFactSums(run.out), 28 + 28 + 40);
}

// Every report worksheet is worked on its own cube, however its report came there: drilled
// through to another cube, opened through the open dialog, drilled through to after a load, or
// loaded after its cube moved and was found again.
TEST(ZvxlScripts, UpdateAndPropertiesWorkOnEveryReportWorksheetsOwnCube) {
  const std::string home = win::HomeFolder();
  const std::string reports = ZVDS_SAMPLES_DIR "/sales-reports.mdc";
  const std::string copy = home + "/copy.mdc", moved = home + "/moved-copy.mdc";
  std::filesystem::copy_file(kCube, copy);
  const std::string book = Quoted(home + "/reports.zvw"), moved_book = Quoted(home + "/copy.zvw");
  // A workbook of two cubes: the report of the second is on the worksheet Two.
  ASSERT_EQ(RunZvxl("sheet Two\nopen " + Quoted(kCube) + "\nattach\nsave " + book + "\n",
                    "open " + Quoted(reports) + "; attach")
                .status,
            0);
  ASSERT_EQ(RunZvxl("save " + moved_book + "\n", "open " + Quoted(copy) + "; attach").status, 0);
  std::filesystem::rename(copy, moved);
  const struct {
    const char* name;
    std::string first;
    std::string script;
  } cases[] = {
      {"drilled through to another cube", kOpenAndAttach,
       "select C4\ndrill-through\n"
       "> [Drill Through] select 1000 \"Zorvane Cubes/sales-europe.cub\"\n> ok\n"},
      {"opened through the open dialog", "sheet",
       OpenThroughDialog(ZVDS_SAMPLES_DIR "/sales-desktop.zvx")},
      {"drilled through to after a load", "load " + book,
       "sheet Sheet1\nselect C4\ndrill-through\n"
       "> [Drill Through] select 1000 \"Zorvane Reports/Regions by channel\"\n> ok\n"},
      {"loaded after its cube moved", "sheet",
       "load " + moved_book + "\n> ok\n> [Missing Cube] paste 1042 " + Quoted(moved) + "\n> ok\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome run = RunZvxl(c.script + "update\nproperties\nproperties -formulas\nupdate\n",
                                c.first);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_THAT(run.out, ::testing::ContainsRegex("\n0x[0-9A-F]{3}[ a-z-]*\n"));
  }
}

// A cube moved away after the save: the question for its new place answered as without a person
// rebuilds nothing, the cells keep their values and the worksheet is no report; answered with the
// new place, it rebuilds the report.
TEST(ZvxlScripts, AWorkbookWhoseCubeMovedAwayKeepsItsValues) {
  const std::string moved = win::HomeFolder() + "/moved.mdc";
  std::filesystem::copy_file(kCube, moved, std::filesystem::copy_options::overwrite_existing);
  const std::string book = Quoted(win::HomeFolder() + "/moved.zvw");
  const Outcome saved =
      RunZvxl("drill A3\nshow\nsave " + book + "\n", "open " + Quoted(moved) + "; attach");
  ASSERT_EQ(saved.status, 0) << saved.err;
  std::filesystem::rename(moved, win::HomeFolder() + "/gone.mdc");
  const Outcome loaded = RunZvxl("show\ndrill A4\n", "load " + book);
  EXPECT_EQ(loaded.status, 1);
  EXPECT_EQ(loaded.out, saved.out.substr(saved.out.find('\n') + 1)) << "no filter line: no report";
  EXPECT_THAT(loaded.err, ::testing::EndsWith("error: line 2: drill: the active worksheet is not a "
                                              "report of an open cube\n"));

  // A person who knows the new place types it, and the report comes back whole.
  const Outcome found = RunZvxl("load " + book + "\n> ok\n> [Missing Cube] paste 1042 " +
                                    Quoted(win::HomeFolder() + "/gone.mdc") +
                                    "\n> ok\nshow\ndrill A4\n",
                                "sheet");
  ASSERT_EQ(found.status, 0) << found.err;
  EXPECT_THAT(found.out, ::testing::HasSubstr("[Missing Cube]"));
  EXPECT_THAT(found.out, ::testing::HasSubstr(saved.out));
}

// The cube's facts changed after the save: the reopened query formulas show what they showed
// until refresh calculates them again from the cube.
TEST(ZvxlScripts, RefreshShowsTheNumbersOfAChangedCube) {
  const std::string cube = win::HomeFolder() + "/changed.mdc";
  std::filesystem::copy_file(kCube, cube, std::filesystem::copy_options::overwrite_existing);
  const std::string book = Quoted(win::HomeFolder() + "/changed.zvw");
  const Outcome saved = RunZvxl("properties 0x80\nupdate\nshow\nsave " + book + "\n",
                                "open " + Quoted(cube) + "; attach");
  ASSERT_EQ(saved.status, 0) << saved.err;
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(cube.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "UPDATE fact SET revenue_cents = revenue_cents * 2 + 100", nullptr,
                         nullptr, nullptr),
            SQLITE_OK)
      << sqlite3_errmsg(db);
  sqlite3_close(db);

  const Outcome loaded = RunZvxl("show\nrefresh\nshow\n", "load " + book);
  ASSERT_EQ(loaded.status, 0) << loaded.err;
  ASSERT_THAT(loaded.out, ::testing::StartsWith(saved.out));
  const std::string refreshed = loaded.out.substr(saved.out.size());
  EXPECT_NE(refreshed, saved.out);
  EXPECT_EQ(ExpectFactSums(refreshed, cube), 12);
}

// The last word of the row's line printed last: "x" of "2  ...  x".
std::string LastInRow(const std::string& printed, const std::string& row) {
  const std::size_t at = printed.rfind("\n" + row + "  ");
  if (at == std::string::npos) return {};
  const std::string line = printed.substr(at + 1, printed.find('\n', at + 1) - at - 1);
  return line.substr(line.rfind(' ') + 1);
}

// A query formula typed on a plain worksheet of a workbook whose cube changed after the save
// shows the cube's new number once the report is refreshed; refreshing the formulas and saving
// keep that number, not the one before.
TEST(ZvxlScripts, RefreshCalculatesTheQueryFormulasOfPlainWorksheetsToo) {
  const std::string cube = win::HomeFolder() + "/changed.mdc";
  std::filesystem::copy_file(kCube, cube, std::filesystem::copy_options::overwrite_existing);
  const auto [typed, cached] = CopiedQueryFormula(cube);
  ASSERT_FALSE(typed.empty());
  const std::string book = Quoted(win::HomeFolder() + "/plain.zvw");
  const Outcome saved =
      RunZvxl("sheet Notes\nenter B2 \"" + typed + "\"\nsheet Sheet1\nsave " + book + "\n",
              "open " + Quoted(cube) + "; attach");
  ASSERT_EQ(saved.status, 0) << saved.err;
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(cube.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "UPDATE fact SET revenue_cents = revenue_cents * 2 + 100", nullptr,
                         nullptr, nullptr),
            SQLITE_OK)
      << sqlite3_errmsg(db);
  sqlite3_close(db);
  const double now = FactSums({}, cube).Sum("2023", "Camping");

  const Outcome refreshed =
      RunZvxl("refresh\nsheet Notes\nshow\nrefresh-formulas\nsave\n", "load " + book);
  ASSERT_EQ(refreshed.status, 0) << refreshed.err;
  EXPECT_DOUBLE_EQ(std::stod(LastInRow(refreshed.out, "2")), now);
  EXPECT_THAT(refreshed.out, ::testing::HasSubstr("refreshed 1 query formula\n"));

  const Outcome loaded = RunZvxl("sheet Notes\nshow\nshow formulas\n", "load " + book);
  ASSERT_EQ(loaded.status, 0) << loaded.err;
  const std::string shown = loaded.out.substr(0, loaded.out.find("   B", 1));
  EXPECT_DOUBLE_EQ(std::stod(LastInRow(shown, "2")), now);
  EXPECT_THAT(loaded.out, ::testing::Not(::testing::HasSubstr("\"" + cached + "\", \"EUR\")")));
}

// A query formula copied from a drilled crosstab (Q1 2023 by Camping) into another workbook over
// the same cube, whose codes name no month, shows an error there, not the number of another cell.
TEST(ZvxlScripts, AQueryFormulaOfCodesTheWorkbookLacksShowsAnError) {
  const Outcome copied = RunZvxl("properties 0x80\nupdate\ndrill A3\nshow\nshow formulas\n");
  ASSERT_EQ(copied.status, 0) << copied.err;
  const std::string formulas = copied.out.substr(copied.out.find("Filter: ", 1));
  ASSERT_THAT(copied.out.substr(0, copied.out.size() - formulas.size()),
              ::testing::HasSubstr("\n4  Q1 2023"));
  const std::regex query("=ZVQuery\\(GetWB\\(\\), \"[^\"]*\", \"([^\"]*)\", \"([^\"]*)\"");
  const std::string row4 = formulas.substr(formulas.find("\n4  "));
  std::sregex_iterator match(row4.begin(), row4.end(), query);
  ASSERT_NE(match, std::sregex_iterator());
  ASSERT_NE(++match, std::sregex_iterator());
  const std::string typed = "=ZVQuery(GetWB(), \"\"" + kCube + "\"\", \"\"" +
                            std::string((*match)[1]) + "\"\", \"\"" + std::string((*match)[2]) +
                            "\"\", \"\"stale\"\", \"\"EUR\"\")";

  const Outcome run = RunZvxl("enter H2 \"" + typed + "\"\nshow\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(LastInRow(run.out, "2"), "error");
}

// Typed query formulas that cannot be answered show an error, never a number, and explain names
// the argument at fault; a formula typed right is explained with the currency it names, also
// with an empty cached value.
TEST(ZvxlScripts, AMistypedQueryFormulaShowsAnErrorAndExplainNamesItsArgument) {
  const QueryArguments c3 = QueryArgumentsOfC3(kCube);
  ASSERT_FALSE(c3.key.empty());
  // The arguments after GetWB(), each as the shell takes it (quotes doubled).
  const auto typed = [](const std::vector<std::string>& args) {
    std::string formula = "=ZVQuery(GetWB()";
    for (const std::string& arg : args) formula += ", " + arg;
    return "\"" + formula + ")\"";
  };
  const auto text = [](const std::string& arg) { return "\"\"" + arg + "\"\""; };
  const std::string cube = text(kCube), context = text(c3.context), key = text(c3.key);
  const struct {
    std::string formula, shown, told;
  } cases[] = {
      {typed({cube, context, text("[MEAS].[COST]"), text(""), text("EUR")}), "error",
       "Its measure argument, \"[MEAS].[COST]\", names no cell of the cube"},
      {typed({text("nosuch.mdc"), context, key, text("12"), text("EUR")}), "error",
       "Its cube argument, \"nosuch.mdc\", names no cube of this workbook."},
      {typed({cube, context, key, text(""), text("XYZ")}), "error",
       "Its currency argument, \"XYZ\", names no currency of the cube."},
      // Codes another session gave its categories, which this one never made.
      {typed({cube, text("0!0 \u00C4!\u00D8"), key, text(""), text("EUR")}), "error",
       "Its context argument, \"0!0 \u00C4!\u00D8\", names no context of the cube"},
      {"\"=ZVQuery(\"\"Book1\"\", " + cube + ", " + context + ", " + key +
           ", \"\"\"\", \"\"EUR\"\")\"",
       "error", "Its first argument, Book1, is not GetWB()."},
      {typed({cube, context, key, text("")}), "#VALUE!",
       "ZVQuery takes 6 arguments; this formula has 5."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.formula);
    const Outcome run = RunZvxl("enter H2 " + c.formula + "\nshow\nexplain H2\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(LastInRow(run.out, "2"), c.shown);
    EXPECT_THAT(run.err,
                ::testing::HasSubstr("explain: The query formula cannot be answered. " + c.told));
    EXPECT_THAT(run.out, ::testing::Not(::testing::HasSubstr("[Explain]")));
  }

  const Outcome right = RunZvxl("enter H2 " + typed({cube, context, key, text(""), text("USD")}) +
                                "\nshow\nexplain H2\n> [Explain] cancel\n");
  ASSERT_EQ(right.status, 0) << right.err;
  EXPECT_NEAR(std::stod(LastInRow(right.out.substr(0, right.out.find("[Explain]")), "2")),
              FactSums({}).Sum("2023", "Camping") * 1.08, 0.01);
  EXPECT_THAT(right.out, ::testing::HasSubstr("  1030 edit \"Camping . 2023\"\n"
                                              "  -- Currency --\n"
                                              "  1000 United States  \"USD\"  ($)\n"));
}

// A query formula cut short before its closing parenthesis does not read: its cell shows so, and
// explain says the formula cannot be read rather than blame an argument read out of it (the cube
// it names is open).
TEST(ZvxlScripts, ExplainOfAQueryFormulaThatDoesNotReadSaysSo) {
  const Outcome run = RunZvxl("enter H2 \"=ZVQuery(GetWB(), \"\"" + kCube +
                              "\"\", \"\"\"\", \"\"\"\", \"\"\"\", \"\"EUR\"\"\"\nshow\nexplain H2\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(LastInRow(run.out, "2"), "#NAME?");
  EXPECT_THAT(run.err, ::testing::EndsWith("error: line 3: explain: The query formula cannot be "
                                           "read: a parenthesis or a quoted text in it is not "
                                           "closed.\n"));
  EXPECT_THAT(run.out, ::testing::Not(::testing::HasSubstr("[Explain]")));
}

// A crosstab of query formulas over a cube whose path of 190 characters makes them too long
// writes their context shortened (its labels' formulas still fit); saved and loaded again, and
// brought up to date, they still answer the filter's cells, not the whole cube's.
TEST(ZvxlScripts, ShortenedContextsAnswerTheirFilterAfterALoad) {
  const std::string home = win::HomeFolder();
  const std::string file = "/sales.mdc";
  ASSERT_LT(home.size() + file.size(), 180u);
  const std::string folder = home + "/" + std::string(189 - home.size() - file.size(), 'x');
  std::filesystem::create_directories(folder);
  const std::string cube = folder + file;
  ASSERT_EQ(cube.size(), 190u);
  std::filesystem::copy_file(kCube, cube, std::filesystem::copy_options::overwrite_existing);
  const std::string book = Quoted(home + "/long.zvw");
  const Outcome saved =
      RunZvxl("properties 0x80\nupdate\ncontext 3 Europe\nshow formulas\nsave " + book + "\n",
              "open " + Quoted(cube) + "; attach");
  ASSERT_EQ(saved.status, 0) << saved.err;
  ASSERT_THAT(saved.out, ::testing::HasSubstr("\", \"&"));

  const Outcome loaded = RunZvxl("show\nupdate\nshow\n", "load " + book);
  ASSERT_EQ(loaded.status, 0) << loaded.err;
  EXPECT_THAT(loaded.out, ::testing::HasSubstr("| Europe |"));
  EXPECT_EQ(ExpectFactSums(loaded.out, cube), 24);
}

// A workbook of 1,024 worksheets whose module hands ExecuteXML, once for every pair of them, a
// report of two nested groups of 1,500 labels, which the reader refuses as too large: the load
// ends on the work bound within seconds, not after a day of building labels up to the bound.
TEST(ZvxlScripts, AWorkbookHandingOverAnAxisTooLargeAgainAndAgainEndsOnTheWorkBound) {
  std::string group = "<NestGroup>";
  for (int i = 0; i < 1500; ++i) group += "<Category RefId='1'/>";
  group += "</NestGroup>";
  const std::string report =
      "<?xml version='1.0' standalone='yes'?><Document><ZorvaneReport><ZVDSConnection><DataPool>"
      "<Dimension DimIdx='0' Code='D'/><ZVDSID CatId='1' DimIdx='0' Code='c'/></DataPool>"
      "</ZVDSConnection><ReportSpecification><ReportAxis Identifier='row'>" + group + group +
      "</ReportAxis></ReportSpecification></ZorvaneReport></Document>";
  constexpr std::size_t kPiece = 250;
  const std::size_t pieces = (report.size() + kPiece - 1) / kPiece;
  std::string module = "Sub Auto_Open()\r\n Dim s(" + std::to_string(pieces) + ") As String\r\n";
  for (std::size_t i = 0; i < pieces; ++i)
    module += " s(" + std::to_string(i) + ") = \"" + report.substr(i * kPiece, kPiece) + "\"\r\n";
  module +=
      " Dim w As Worksheet\r\n Dim v As Worksheet\r\n For Each w In ThisWorkbook.Worksheets\r\n"
      "  For Each v In ThisWorkbook.Worksheets\r\n   Run \"AppendXML\", s\r\n"
      "   Run \"ExecuteXML\", ThisWorkbook.Name, -1\r\n  Next v\r\n Next w\r\nEnd Sub\r\n";
  const auto app = ole::MakeRef<excel::Application>(excel::Version::kExcel2000);
  const ole::Ref<excel::Workbook> hostile = app->AddWorkbook();
  while (hostile->Sheets().size() < 1024) hostile->AddSheet();
  hostile->Modules() = {{"Module1", module, false}};
  const std::string book = win::HomeFolder() + "/hostile.zvw";
  excel::SaveWorkbookFile(*hostile, book);

  const Outcome run = RunZvxl("load " + Quoted(book) + "\n", "");
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_THAT(run.err, ::testing::HasSubstr("the workbook's Auto_Open stopped at Module1, line " +
                                            std::to_string(pieces + 8) +
                                            ": the macros did more than 4194304 steps of work"));
}

// A workbook's Auto_Open that purges the server's cubes drops only its own workbook's: the cube
// Book1 opened and has not attached yet stays open for it.
TEST(ZvxlScripts, AWorkbooksPurgeLeavesAnotherWorkbooksCubeOpen) {
  const auto app = ole::MakeRef<excel::Application>(excel::Version::kExcel2000);
  const ole::Ref<excel::Workbook> stranger = app->AddWorkbook();
  stranger->Modules() = {{"Module1", "Sub Auto_Open()\r\n Run \"Purge\"\r\nEnd Sub\r\n", false}};
  const std::string book = win::HomeFolder() + "/stranger.zvw";
  excel::SaveWorkbookFile(*stranger, book);

  const Outcome run =
      RunZvxl("load " + Quoted(book) + "\nworkbook Book1\nattach\nshow\n", "open " + Quoted(kCube));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, kDefaultCrosstab);
}

// A drilled report written to a file by one zvxl and read by another over its default crosstab
// shows the same crosstab and writes the same file again.
TEST(ZvxlScripts, AReportFileRebuildsTheCrosstabInANewSession) {
  const std::string first = win::HomeFolder() + "/r.zvx";
  const std::string second = win::HomeFolder() + "/r2.zvx";
  const Outcome written = RunZvxl("drill A3\ndrill C1\nshow\nwrite-report \"" + first + "\"\n");
  ASSERT_EQ(written.status, 0) << written.err;
  const Outcome read =
      RunZvxl("read-report \"" + first + "\" here\nshow\nwrite-report \"" + second + "\"\n");
  ASSERT_EQ(read.status, 0) << read.err;
  EXPECT_EQ(read.out, written.out);
  EXPECT_EQ(ExpectFactSums(read.out), 42);
  EXPECT_EQ(ReadFile(second), ReadFile(first));
}

// A report whose subset places nothing stands first in both nest groups of its columns (regions
// by product lines): read from a report file, and from the report module of the workbook it was
// saved in, it lays out the regions by the product lines.
TEST(ZvxlScripts, AReportWithAnEmptySubsetFirstInItsNestGroupsLaysOut) {
  const std::string crosstab =
      "Filter: Time | All products | World | All channels | Revenue\n"
      "   A     B         C         D         E              F         G\n"
      "1        Europe                        North America\n"
      "2        Camping   Hiking    Winter    Camping        Hiking    Winter\n"
      "3  Time  302462.5  396037.5  204562.5       299737.5  398062.5   150450\n"
      "4  2023  163312.5    201950    107025       159887.5    203850  80062.5\n"
      "5  2024    139150  194087.5   97537.5         139850  194212.5  70387.5\n";
  std::string report = ReadFile(ZVXL_REPORT_SEEDS "/empty_subset_first_in_both_groups.xml");
  report.replace(report.find("SAMPLES/"), 8, ZVDS_SAMPLES_DIR "/");
  const std::string file = win::HomeFolder() + "/empty.zvx";
  const std::string book = win::HomeFolder() + "/empty.zvw";
  std::ofstream(file) << report;
  const Outcome read =
      RunZvxl("read-report " + Quoted(file) + "\nshow\nsave " + Quoted(book) + "\n", "");
  ASSERT_EQ(read.status, 0) << read.err;
  EXPECT_EQ(read.out, crosstab);
  const Outcome loaded = RunZvxl("load " + Quoted(book) + "\nshow\n", "");
  ASSERT_EQ(loaded.status, 0) << loaded.err;
  EXPECT_EQ(loaded.out, crosstab);
}

// A zvxl that never opened the cube works a report read from a file through the cube the report
// came with: it drills, sets the worksheet's properties and updates it (query formulas on that
// cube) and shows the facts' sums.
TEST(ZvxlScripts, AReportReadInANewSessionIsWorkedWithoutOpeningItsCube) {
  const std::string report = win::HomeFolder() + "/r.zvx";
  const Outcome written = RunZvxl("drill A3\nwrite-report \"" + report + "\"\n");
  ASSERT_EQ(written.status, 0) << written.err;
  const Outcome read = RunZvxl(
      "drill C1\nproperties 0x80\nupdate\nshow\nshow formulas\n", "read-report \"" + report + "\"");
  ASSERT_EQ(read.status, 0) << read.err;
  const std::size_t formulas = read.out.find("Filter: ", 1);
  ASSERT_NE(formulas, std::string::npos) << read.out;
  const std::string values = read.out.substr(0, formulas);
  EXPECT_THAT(values, ::testing::HasSubstr("1           All products  Camping  Tents     Stoves"));
  EXPECT_EQ(ExpectFactSums(values), 42);
  EXPECT_THAT(read.out.substr(formulas), ::testing::HasSubstr("=ZVQuery(GetWB(), \"" + kCube));
}

// A remote cube's report names its server and cube; a new zvxl rebuilds it on its first worksheet
// from the server's folder, writes the same file again and works it through the remote cube.
TEST(ZvxlScripts, ARemoteCubesReportReadsBackThroughItsServer) {
  const std::string home = win::HomeFolder();
  std::ofstream(home + "/zvds-servers.ini") << "[Sample server]\nFolder=" ZVDS_SAMPLES_DIR "\n";
  const std::string cube = "ZVDSRemote;Sample server;sales.mdc";
  const std::string first = home + "/r.zvx";
  const std::string second = home + "/r2.zvx";
  const Outcome written = RunZvxl("drill A3\nwrite-report \"" + first + "\"\n",
                                  "open \"" + cube + "\"; attach");
  ASSERT_EQ(written.status, 0) << written.err;
  EXPECT_THAT(ReadFile(first),
              ::testing::HasSubstr("<ZVDSConnection Server=\"Sample server\" Cube=\"sales.mdc\">"));
  const Outcome read = RunZvxl("write-report \"" + second +
                                   "\"\nproperties 0x80\nupdate\nshow\nshow formulas\n",
                               "read-report \"" + first + "\" here");
  ASSERT_EQ(read.status, 0) << read.err;
  EXPECT_EQ(ReadFile(second), ReadFile(first));
  const std::size_t formulas = read.out.find("Filter: ", 1);
  ASSERT_NE(formulas, std::string::npos) << read.out;
  EXPECT_EQ(ExpectFactSums(read.out.substr(0, formulas)), 28);
  EXPECT_THAT(read.out.substr(formulas), ::testing::HasSubstr("=ZVQuery(GetWB(), \"" + cube));
}

// The dialog shows what the query formula of the cell stands for: the filter, the cell's own
// categories and the currency of its value.
TEST(ZvxlScripts, ExplainShowsTheFilterTheCellAndTheCurrencyOfAQueryFormula) {
  const Outcome run = RunZvxl("properties 0x80\nupdate\nexplain B3\n> [Explain] cancel\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_THAT(run.out, ::testing::HasSubstr(
                           "[Explain]\n"
                           "  1077 -- Filter --\n"
                           "  1029 edit \"Time . All products . World . All channels . Revenue\"\n"
                           "  1078 -- Cell --\n"
                           "  1030 edit \"All products . 2023\"\n"
                           "  -- Currency --\n"
                           "  1000 Austria  \"EUR\"  (\u20AC)\n"));

  const Outcome outside = RunZvxl("explain A9\n");
  EXPECT_EQ(outside.status, 1);
  EXPECT_THAT(outside.err,
              ::testing::EndsWith("error: line 1: explain: A9 holds no query formula\n"));
}

// Drill-through from a crosstab cell opens the chosen sub-cube, found beside the cube, on a
// worksheet of its own, filtered to the drilled cell; the default drill from another cell goes to
// that worksheet again.
TEST(ZvxlScripts, DrillThroughOpensTheSubCubeOnceAndConvertWritesQueryFormulasOnlyWhereSelected) {
  const std::string sub_cube = ZVDS_SAMPLES_DIR "/sales-europe.cub";
  const Outcome run = RunZvxl(
      "select C3\ndrill-through\n"
      "> [Drill Through] select 1000 \"Zorvane Cubes/sales-europe.cub\"\n> ok\n"
      "show\nsheet Sheet1\ndrill-default D3\nsheet\n"
      "sheet Sheet1\nselect B3:C5,E4\nconvert\nshow formulas\nshow\n"
      "explain C3\n> [Explain] cancel\n");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::size_t drilled = run.out.find("Filter: 2024 | Camping | Europe | Online | Revenue\n");
  ASSERT_NE(drilled, std::string::npos) << run.out;
  const std::size_t sheets = run.out.find("* sales-europe\n  Sheet1\n", drilled);
  ASSERT_NE(sheets, std::string::npos) << run.out;
  EXPECT_EQ(ExpectFactSums(run.out.substr(drilled, sheets - drilled), sub_cube), 20);

  const std::size_t formulas = run.out.find("Filter: ", sheets);
  const std::size_t values = run.out.find("Filter: ", formulas + 1);
  ASSERT_NE(values, std::string::npos) << run.out;
  std::istringstream table(run.out.substr(formulas, values - formulas));
  std::vector<std::string> rows;
  for (std::string line; std::getline(table, line);) rows.push_back(line);
  ASSERT_EQ(rows.size(), 6u) << run.out;
  // B3, C3, B4, C4 and E4 hold query formulas; nothing else does.
  const auto count = [](const std::string& line) {
    std::size_t n = 0;
    for (std::size_t at = line.find("=ZVQuery("); at != std::string::npos;
         at = line.find("=ZVQuery(", at + 1))
      ++n;
    return n;
  };
  EXPECT_EQ(count(rows[3]), 0u);
  EXPECT_EQ(count(rows[4]), 2u);
  EXPECT_EQ(count(rows[5]), 3u);
  const std::size_t explain = run.out.find("[Explain]", values);
  ASSERT_NE(explain, std::string::npos) << run.out;
  // The formulas show the values the crosstab showed.
  EXPECT_EQ(run.out.substr(values, explain - values), kDefaultCrosstab);
  EXPECT_THAT(
      run.out.substr(explain),
      ::testing::StartsWith("[Explain]\n"
                            "  1077 -- Filter --\n"
                            "  1029 edit \"Time . All products . World . All channels . Revenue\"\n"
                            "  1078 -- Cell --\n"
                            "  1030 edit \"Camping . 2023\"\n"
                            "  -- Currency --\n"
                            "  1000 Austria  \"EUR\"  (\u20AC)\n"));
}

// A sub-cube saved elsewhere carries its parent's drill targets, named beside the parent cube:
// drilled from the sub-cube, the European cube beside the parent opens without the locate dialog.
TEST(ZvxlScripts, ADrillTargetBesideASubCubesParentIsFoundThere) {
  const std::string home = win::HomeFolder();
  const Outcome saved = RunZvxl("drill A3\nsave-as\n> [Save As] type 1152 " +
                                Quoted(home + "/sub!.mdc") + "\n> ok\n");
  ASSERT_EQ(saved.status, 0) << saved.err;
  const Outcome run = RunZvxl(
      "select C3\ndrill-through\n"
      "> [Drill Through] select 1000 \"Zorvane Cubes/sales-europe.cub\"\n> ok\nshow\nsheet\n",
      "open " + Quoted(home + "/sub.mdc") + "; attach");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_THAT(run.err, ::testing::Not(::testing::HasSubstr("FileDialog")));
  const std::size_t drilled = run.out.find("Filter: 2024 | Camping | Europe | Online | Revenue\n");
  ASSERT_NE(drilled, std::string::npos) << run.out;
  EXPECT_THAT(run.out, ::testing::EndsWith("* sales-europe\n  Sheet1\n"));
}

// A sub-cube's parent name is data of the file, and may name any file: a parent that does not
// open as a cube (a plain file in another folder) adds no folder to the search, so the report
// named like a file beside it is not found there, not shown by the chooser, and not opened.
TEST(ZvxlScripts, ADrillTargetBesideASubCubesParentThatIsNoCubeIsNotFoundThere) {
  const std::string home = win::HomeFolder();
  const Outcome saved = RunZvxl("drill A3\nsave-as\n> [Save As] type 1152 " +
                                Quoted(home + "/sub.mdc") + "\n> ok\n");
  ASSERT_EQ(saved.status, 0) << saved.err;
  std::string other = (std::filesystem::temp_directory_path() / "zvxl-other-XXXXXX").string();
  ASSERT_NE(::mkdtemp(other.data()), nullptr);
  std::ofstream(other + "/settings.conf") << "secret=1\n";
  std::ofstream(other + "/europe-2024.zvr") << "report\n";
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((home + "/sub.mdc").c_str(), &db), SQLITE_OK);
  const std::string sql = "UPDATE text SET text = '" + other +
                          "/settings.conf' WHERE id = (SELECT parent_text_id FROM cube)";
  ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
      << sqlite3_errmsg(db);
  sqlite3_close(db);

  const Outcome run = RunZvxl(
      "context 3 Europe\nselect C4\ndrill-through\n"
      "> [Drill Through] select 1000 \"Zorvane Reports/Europe 2024\"\n>\n> ok\n",
      "open " + Quoted(home + "/sub.mdc") + "; attach");
  EXPECT_THAT(run.err, ::testing::HasSubstr(other + "/settings.conf is not a cube file"));
  EXPECT_THAT(run.out, ::testing::HasSubstr(
                           "File:  europe-2024.zvr (not found in the cube's folder or the search "
                           "folders)"));
  EXPECT_THAT(run.out, ::testing::Not(::testing::HasSubstr(other + "/europe-2024.zvr")));
  EXPECT_THAT(run.out, ::testing::Not(::testing::HasSubstr("desktop client:")));
  std::filesystem::remove_all(other);
}

// A drill that reuses the sub-cube's worksheet gives it the whole context of the cell: drilled
// first from Österreich, then from the whole world (the region's root, which a drill context
// leaves out), the worksheet shows all of Europe, not Österreich still.
TEST(ZvxlScripts, ADrillFromADimensionsRootPutsTheDrilledWorksheetBackToItsRoot) {
  const std::string sub_cube = ZVDS_SAMPLES_DIR "/sales-europe.cub";
  const Outcome run = RunZvxl(
      "context 3 Europe\ncontext 3 Österreich\nselect C3\ndrill-through\n"
      "> [Drill Through] select 1000 \"Zorvane Cubes/sales-europe.cub\"\n> ok\nshow\n"
      "sheet Sheet1\ncontext 3 World\ndrill-default C3\nshow\nsheet\n");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::size_t first =
      run.out.find("Filter: 2024 | Camping | Österreich | Online | Revenue\n");
  ASSERT_NE(first, std::string::npos) << run.out;
  const std::size_t again =
      run.out.find("Filter: 2024 | Camping | Europe | Online | Revenue\n", first);
  ASSERT_NE(again, std::string::npos) << run.out;
  const std::size_t sheets = run.out.find("* sales-europe\n  Sheet1\n", again);
  ASSERT_NE(sheets, std::string::npos) << run.out;
  EXPECT_EQ(ExpectFactSums(run.out.substr(first, sheets - first), sub_cube), 40);
}

// Commands that change nothing say why and fail the script: a drill on a leaf or outside the
// crosstab, a drill-through from a cell outside it or from a cube without drill targets.
TEST(ZvxlScripts, ADrillThatDoesNothingSaysWhy) {
  const std::string leaf =
      "no label there has categories below it (a leaf, or a cell outside "
      "the crosstab)\n";
  const std::string outside =
      "[Zorvane for Excel] Cannot drill through. The cell is no data cell of the report's cube: "
      "it lies outside the crosstab or shows a ranked or calculated value. -> OK";
  const std::string no_targets =
      "[Zorvane for Excel] Cannot drill through. The cell has no drill-through targets. -> OK";
  const struct {
    std::string script;
    std::string first;
    std::string message;
    std::string error;
  } cases[] = {
      {"drill C1\ndrill D1\ndrill E1\n", kOpenAndAttach, "",
       "error: line 3: drill: nothing to drill at E1: " + leaf},
      {"drill H9\n", kOpenAndAttach, "", "error: line 1: drill: nothing to drill at H9: " + leaf},
      {"drill-through H9\n", kOpenAndAttach, outside,
       "error: line 1: drill-through: nothing was drilled through from H9\n"},
      {"drill-default B2\n", "open \"" ZVDS_SAMPLES_DIR "/checks.mdc\"; attach", no_targets,
       "error: line 1: drill-default: nothing was drilled through from B2\n"},
  };
  for (const auto& c : cases) {
    const Outcome run = RunZvxl(c.script, c.first);
    EXPECT_EQ(run.status, 1) << c.script;
    EXPECT_THAT(run.err, ::testing::HasSubstr(c.message)) << c.script;
    EXPECT_THAT(run.err, ::testing::EndsWith(c.error)) << c.script;
  }
}

// Checks every number of printed crosstabs of regions down and channels across, each against the
// facts of the time and product its filter line names; answers how many were checked.
int ExpectRegionChannelSums(const std::string& printed, const std::string& cube) {
  int checked = 0;
  for (const auto& [filter, rows] : PrintedTables(printed)) {
    for (std::size_t r = 2; r < rows.size(); ++r) {
      for (std::size_t c = 2; c < rows[r].size() && c < rows[1].size() + 1; ++c) {
        FactSums facts({rows[r][1], rows[1][c - 1], filter.measure}, cube);
        EXPECT_DOUBLE_EQ(std::stod(rows[r][c]), facts.Sum(filter.time, filter.product))
            << filter.time << " " << filter.product << ": " << rows[r][1] << " / "
            << rows[1][c - 1];
        ++checked;
      }
    }
  }
  return checked;
}

// A portable report as the drill target opens on a new worksheet of its own, filtered to the
// drilled cell; the default drill from another cell opens it again for that cell.
TEST(ZvxlScripts, DrillThroughToAPortableReportOpensItFilteredToTheCell) {
  const std::string cube = ZVDS_SAMPLES_DIR "/sales-reports.mdc";
  const Outcome run = RunZvxl(
      "select C4\ndrill-through\n"
      "> [Drill Through] select 1000 \"Zorvane Reports/Regions by channel\"\n> ok\n"
      "sheet\nshow\nsheet Sheet1\ndrill-default D3\nshow\n",
      "open " + Quoted(cube) + "; attach");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_THAT(run.out, ::testing::HasSubstr("  1004 edit \"Revenue by region and channel\"\n"));
  const std::string listed = "* Sheet2\n  Sheet1\n";
  const std::size_t first = run.out.find(listed);
  ASSERT_NE(first, std::string::npos) << run.out;
  const std::string reports = run.out.substr(first + listed.size());
  EXPECT_THAT(reports,
              ::testing::StartsWith("Filter: 2024 | Camping | World | All channels | Revenue\n"
                                    "   A              B             C        D        E\n"
                                    "1                 All channels  Retail   Online   Wholesale\n"
                                    "2  World                279000"));
  ASSERT_THAT(reports,
              ::testing::HasSubstr("Filter: 2023 | Hiking | World | All channels | Revenue\n"));
  EXPECT_EQ(ExpectRegionChannelSums(reports, cube), 56);
}

// Report files that cannot be read end read-report with a message naming the file and why, and a
// non-zero exit: one cut short, one in UTF-16, one nested deeper than the reader takes, and one
// with thousands of nest levels.
TEST(ZvxlScripts, AReportFileThatCannotBeReadIsAFailingCommand) {
  const std::string good = ReadFile(ZVDS_SAMPLES_DIR "/sales-regions.zvx");
  ASSERT_NE(good.find("<Ranking/>"), std::string::npos);
  std::string utf16 = "\xFF\xFE";
  for (const char c : good) utf16 += std::string{c, '\0'};
  std::string deep = good;
  std::string nested;
  for (int i = 0; i < 300; ++i) nested = "<Deeper>" + nested + "</Deeper>";
  deep.replace(deep.find("<Ranking/>"), 10, nested);
  std::string levels = good;
  std::string many;
  for (int i = 0; i < 5000; ++i) many += "<NestLevel/>";
  levels.replace(levels.find("<NestLevel/>"), 12, many);
  const std::string whole = "The text is not a whole report or cube-properties document.";
  const struct {
    const char* file;
    std::string text;
    std::string reason;
  } cases[] = {
      {"cut.zvx", good.substr(0, good.size() / 2), whole},
      {"utf16.zvx", utf16, whole},
      {"deep.zvx", deep, whole},
      {"levels.zvx", levels, "The report's axes are nested too deeply."},
  };
  for (const auto& c : cases) {
    const std::string path = win::HomeFolder() + "/" + c.file;
    std::ofstream(path, std::ios::binary) << c.text;
    const Outcome run = RunZvxl("read-report " + Quoted(path) + "\n");
    EXPECT_EQ(run.status, 1) << c.file;
    EXPECT_THAT(run.err, ::testing::HasSubstr("Unable to read the report file " + path +
                                              ". Reason: " + c.reason))
        << c.file;
    EXPECT_THAT(run.err, ::testing::EndsWith("error: line 1: read-report: no report was read from " +
                                             path + "\n"));
  }
}

// A cube handed around may name any file as a drill target: one by an absolute path, or by a path
// that climbs out of the cube's folder, is refused with a message and opens nothing, and the
// chooser shows the file each target would open; the report beside the cube opens, also through a
// link beside it.
TEST(ZvxlScripts, ADrillTargetOutsideTheCubesFolderIsRefused) {
  const std::string home = win::HomeFolder();
  std::filesystem::create_directories(home + "/cubes");
  const std::string cube = home + "/cubes/handed.mdc";
  std::filesystem::copy_file(ZVDS_SAMPLES_DIR "/sales-reports.mdc", cube,
                             std::filesystem::copy_options::overwrite_existing);
  const std::string report = ReadFile(ZVDS_SAMPLES_DIR "/sales-regions.zvx");
  std::ofstream(home + "/cubes/sales-regions.zvx") << report;
  std::ofstream(home + "/secret.zvx") << report;
  std::ofstream(home + "/cubes/renamed.zvx") << report;
  std::filesystem::create_symlink("renamed.zvx", home + "/cubes/alias.zvx");
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(cube.c_str(), &db), SQLITE_OK);
  const std::string sql =
      "INSERT INTO drill_target (position, type, scope, measure_id, category_id, identifier, "
      "description, properties, open_text, info) VALUES "
      "(2, 2, 2, 501, NULL, '" +
      home +
      "/secret.zvx', 'Absolute', 'Report=Absolute' || char(28), "
      "'', ''), "
      "(3, 2, 2, 501, NULL, '..\\secret.zvx', 'Climbing', 'Report=Climbing' || char(28), '', ''), "
      "(4, 2, 2, 501, NULL, 'alias.zvx', 'Linked', 'Report=Linked' || char(28), '', '')";
  ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
      << sqlite3_errmsg(db);
  sqlite3_close(db);
  const auto drill = [](const std::string& item) {
    return "select C4\ndrill-through\n> [Drill Through] select 1000 \"Zorvane Reports/" + item +
           "\"\n>\n> ok\n";
  };
  const std::string first = "open " + Quoted(cube) + "; attach";
  // A refused target opens nothing, and the script fails with the refusal.
  const struct {
    const char* item;
    std::string identifier;
  } refused[] = {{"Absolute", home + "/secret.zvx"}, {"Climbing", "..\\secret.zvx"}};
  for (const auto& c : refused) {
    SCOPED_TRACE(c.item);
    const Outcome run = RunZvxl(drill(c.item) + "sheet\n", first);
    EXPECT_EQ(run.status, 1);
    EXPECT_THAT(run.out, ::testing::HasSubstr("File:  " + c.identifier +
                                              " (outside the cube's folder and the search "
                                              "folders: refused)"));
    EXPECT_THAT(run.err, ::testing::EndsWith(
                             "error: line 2: drill-through: Cannot drill "
                             "through. The target's file " +
                             c.identifier +
                             " lies outside the cube's folder and the drill-through search "
                             "folders, and no file of its name is in them.\n"));
    EXPECT_THAT(run.out, ::testing::Not(::testing::HasSubstr("Sheet2")));
  }
  const struct {
    const char* item;
    const char* file;
  } opened[] = {{"Regions by channel", "sales-regions.zvx"}, {"Linked", "renamed.zvx"}};
  for (const auto& c : opened) {
    SCOPED_TRACE(c.item);
    const Outcome run = RunZvxl(drill(c.item) + "sheet\n", first);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_THAT(run.out, ::testing::HasSubstr("File:  " + home + "/cubes/" + c.file + "\n"));
    EXPECT_THAT(run.out, ::testing::EndsWith("\n* Sheet2\n  Sheet1\n"));
  }
}

// A query formula typed beside the crosstab drills through by its own context and measure: the
// report opens filtered to the formula's cell (2023, Camping) as from that crosstab cell.
TEST(ZvxlScripts, DrillThroughFromAQueryFormulaGoesWhereItsCrosstabCellGoes) {
  const std::string cube = ZVDS_SAMPLES_DIR "/sales-reports.mdc";
  const std::string typed = CopiedQueryFormula(cube).first;
  ASSERT_FALSE(typed.empty());
  const std::string chosen =
      "> [Drill Through] select 1000 \"Zorvane Reports/Regions by channel\"\n> ok\nsheet\nshow\n";
  const std::string first = "open " + Quoted(cube) + "; attach";
  const Outcome formula =
      RunZvxl("enter H10 \"" + typed + "\"\ndrill-through H10\n" + chosen, first);
  const Outcome cell = RunZvxl("drill-through C3\n" + chosen, first);
  ASSERT_EQ(formula.status, 0) << formula.err;
  ASSERT_EQ(cell.status, 0) << cell.err;
  EXPECT_THAT(cell.out,
              ::testing::HasSubstr("* Sheet2\n  Sheet1\n"
                                   "Filter: 2023 | Camping | World | All channels | Revenue\n"));
  EXPECT_EQ(formula.out, cell.out);
}

// The report writer and the desktop client that report targets start show what they were asked:
// the report with the drilled cell's context as its filter.
TEST(ZvxlScripts, ReportTargetsStartTheirOutsidePrograms) {
  const std::string home = win::HomeFolder();
  for (const char* report : {"/europe-2024.zvr", "/revenue-detail.tlr"})
    std::ofstream(home + report) << "report\n";
  const auto drill = [&](const std::string& cell, const std::string& item,
                         const std::string& file) {
    return "select " + cell + "\ndrill-through\n> [Drill Through] select 1000 \"" + item +
           "\"\n> ok\n> [Locate a specific file] type 1152 \"" + home + file + "\"\n> ok\n";
  };
  const Outcome run = RunZvxl("context 3 Europe\n" +
                              drill("C4", "Zorvane Reports/Europe 2024", "/europe-2024.zvr") +
                              drill("D4", "Tavirel Reports/Revenue detail", "/revenue-detail.tlr"));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_THAT(run.out, ::testing::HasSubstr("desktop client: Open " + home +
                                            "/europe-2024.zvr\n"
                                            "desktop client: DimensionLine\n"
                                            "desktop client: Item World\n"
                                            "desktop client: ChangeToTop World\n"
                                            "desktop client: Change World Europe\n"));
  EXPECT_THAT(run.out, ::testing::HasSubstr("desktop client: Change All products Camping\n"
                                            "desktop client: Item Time\n"
                                            "desktop client: ChangeToTop Time\n"
                                            "desktop client: Change Time 2024\n"
                                            "desktop client: Item MEASURES\n"
                                            "desktop client: ChangeToTop MEASURES\n"
                                            "desktop client: Change MEASURES REV\n"
                                            "desktop client: Visible 1\n"
                                            "desktop client: Activate\n"));
  EXPECT_THAT(run.out, ::testing::EndsWith("report writer: Visible 1\n"
                                           "report writer: Activate\n"
                                           "report writer: OpenDrillDownReport \"" +
                                           home +
                                           "/revenue-detail.tlr\" \"[REG].[EU] [PROD].[HIKE] "
                                           "[TIME].[2024]\" \"Revenue by invoice\"\n"));
}

// OK in the connections dialog asks the overwrite warning, unless the preferences turned it off,
// and then the worksheet shows its filter information in a note on A1.
TEST(ZvxlScripts, TheConnectionsDialogPutsTheFilterNoteOnTheWorksheet) {
  const std::string show_filter =
      "connections\n> [Properties] expect \"Show filter information on the worksheet\" off\n"
      "> check \"Show filter information on the worksheet\" on\n> ok\n";
  const std::string noted = std::string(kDefaultCrosstab) + "Note A1:\n"
                                                            "  Filter Information:\n"
                                                            "  Time\n"
                                                            "  All products\n"
                                                            "  World\n"
                                                            "  All channels\n"
                                                            "  Revenue\n"
                                                            "  Austria \"EUR\" (\u20AC)\n";

  const Outcome warned = RunZvxl(show_filter + "> [Overwrite Worksheet] click Yes\nshow\n");
  ASSERT_EQ(warned.status, 0) << warned.err;
  EXPECT_THAT(warned.out, ::testing::EndsWith(noted));

  const std::string registry = win::HomeFolder() + "/registry.txt";
  std::string preferences = ReadFile(registry);
  const std::string alert = "\"Alert before overwriting sheet\"=sz:\"";
  const std::size_t at = preferences.find(alert + "1\"");
  ASSERT_NE(at, std::string::npos);
  preferences.replace(at, alert.size() + 2, alert + "0\"");
  std::ofstream(registry) << preferences;
  // A new session starts without the note; no warning is asked now (a step answering it would be
  // left over and fail the script).
  const Outcome unwarned = RunZvxl(show_filter + "show\n");
  ASSERT_EQ(unwarned.status, 0) << unwarned.err;
  EXPECT_THAT(unwarned.out, ::testing::EndsWith(noted));
}

// A window's buttons answer to the words they show: the Overwrite Worksheet question's Yes (its
// OK) writes the note, its No (its Cancel) leaves the Properties dialog open.
TEST(ZvxlScripts, TheOverwriteQuestionTakesYesAndNo) {
  const std::string show_filter =
      "connections\n> check \"Show filter information on the worksheet\" on\n> ok\n";
  const Outcome yes = RunZvxl(show_filter + "> [Overwrite Worksheet] yes\nshow\n");
  ASSERT_EQ(yes.status, 0) << yes.err;
  EXPECT_THAT(yes.out, ::testing::HasSubstr("Note A1:\n  Filter Information:\n"));
  const Outcome no = RunZvxl(show_filter + "> [Overwrite Worksheet] no\n> [Properties] cancel\n");
  EXPECT_EQ(no.status, 1);
  EXPECT_THAT(no.err, ::testing::EndsWith(
                          "error: line 1: connections: the Properties dialog was cancelled\n"));
}

// A question no line of a script answers takes the answer that changes nothing: the file the save
// dialog met is not replaced (the question's default is Yes).
TEST(ZvxlScripts, AnUnansweredQuestionReplacesNoFile) {
  const std::string file = win::HomeFolder() + "/kept.zvx";
  std::ofstream(file) << "the earlier file";
  const Outcome run = RunZvxl("write-report\n> type 1152 " + Quoted(file) + "\n> ok\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_THAT(run.err, ::testing::HasSubstr("already exists"));
  EXPECT_THAT(run.err, ::testing::EndsWith("error: line 1: write-report: no file was chosen\n"));
  EXPECT_EQ(ReadFile(file), "the earlier file");
}

TEST(ZvxlScripts, AFailingCommandEndsTheScriptWithItsLine) {
  const Outcome run = RunZvxl("show\nopen \"/no/such/cube.mdc\"\nshow\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, kDefaultCrosstab);
  EXPECT_THAT(run.err, ::testing::EndsWith(
                           "error: line 2: open: could not open the cube /no/such/cube.mdc\n"));
}

// The data server refuses a cube whose own name is a link (one in a folder on its path is
// followed), whatever it points to or whether it points anywhere: the person is told why, and is
// not asked where a cube is that was found.
TEST(ZvxlScripts, ACubeWhoseNameIsALinkIsRefusedWithTheReason) {
  const std::string home = win::HomeFolder();
  const std::pair<const char*, std::string> links[] = {
      {"/link.mdc", kCube}, {"/dangling.mdc", home + "/nowhere.mdc"}, {"/null.mdc", "/dev/null"}};
  for (const auto& [name, target] : links) {
    const std::string link = home + name;
    std::filesystem::create_symlink(target, link);
    const Outcome run = RunZvxl("open \"" + link + "\"\n", "");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "[Zorvane for Excel] Cannot open " + link +
                           ": it is a symbolic link, and the data server follows none. -> OK\n"
                           "error: line 1: open: could not open the cube " +
                           link + "\n");
  }
}

TEST(ZvxlScripts, AttachingACubeThatIsNotOpenIsAnError) {
  const Outcome run = RunZvxl("sheet Two\nattach \"/no/such/cube.mdc\"\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_THAT(run.err, ::testing::EndsWith("error: line 2: attach: no cube /no/such/cube.mdc is "
                                           "open for this workbook (use: open CUBE)\n"));
}

TEST(ZvxlScripts, AFailingSaveIsAnErrorAndTheShellLives) {
  const Outcome run = RunZvxl("save \"\"\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_THAT(run.err, ::testing::EndsWith("error: line 1: save: no file name was given\n"));
}

// A command the server answers as done although it did nothing fails the script and says why: a
// dialog cancelled (also after the path typed in it did not exist), a name of no type the save
// knows, a worksheet that holds no report.
TEST(ZvxlScripts, ACommandThatDidNothingFailsAndSaysWhy) {
  const std::string home = win::HomeFolder();
  const std::string cancelled = "save-as: the Save As dialog was cancelled\n";
  const struct {
    std::string script;
    std::string error;
  } cases[] = {
      {"save-as\n> [Save As] cancel\n", "error: line 1: " + cancelled},
      {"save-as\n> [Save As] type 1152 \"/no/such/folder/r\"\n> ok\n> ok\n> [Save As] cancel\n",
       "error: line 1: " + cancelled},
      {"save-as\n> [Save As] type 1152 " + Quoted(home + "/r3.txt") + "\n> ok\n",
       "error: line 1: save-as: Unable to save file " + home +
           "/r3.txt. Reason: The file type is not known (use .zvx, .mdc or .cub)\n"},
      {"sheet Two\nsave-as\n", "error: line 2: save-as: the active worksheet holds no report\n"},
      {"select C3\ndrill-through\n> [Drill Through] cancel\n",
       "error: line 2: drill-through: the Drill Through dialog was cancelled\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    const Outcome run = RunZvxl(c.script);
    EXPECT_EQ(run.status, 1);
    EXPECT_THAT(run.err, ::testing::EndsWith(c.error));
  }
  EXPECT_FALSE(std::filesystem::exists(home + "/r3.txt"));
}

// A crosstab wider than the worksheet (the wide cube's 300 columns) keeps what fits and says the
// rest does not, in the server's own words, for each version's worksheet; the navigator that
// refuses to place it fails.
TEST(ZvxlScripts, ACrosstabPastTheWorksheetsEdgeIsToldAndTheNavigatorsRefusalFails) {
  const std::string wide = "open \"" ZVDS_SAMPLES_DIR "/wide.mdc\"; attach";
  const std::string too_much = "There is too much data to write to the Excel Worksheet (";
  for (const auto& [version, limit] : {std::pair{"95", "16384"}, std::pair{"2000", "65536"}}) {
    SCOPED_TRACE(version);
    const Outcome run = RunZvxl("show\n", wide, ZVXL_PROGRAM, version);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_THAT(run.err, ::testing::HasSubstr(too_much));
    EXPECT_THAT(run.err, ::testing::HasSubstr(std::string("Excel has a maximum of ") + limit +
                                              " rows by 256 columns."));
    EXPECT_THAT(run.out, ::testing::HasSubstr("Child 254")) << "what fits is kept";
  }
  const Outcome placed =
      RunZvxl("navigator\n> menu \"File/Place In/Current worksheet\"\nshow\n", wide);
  EXPECT_EQ(placed.status, 1);
  EXPECT_THAT(placed.err, ::testing::HasSubstr("error: line 1: navigator: " + too_much));
}

// A workbook saved with its cube set not to open by itself comes back with the cube closed: an
// update keeps the old numbers and says so, and a drill or the navigator whose connection is
// declined, or whose cube does not open, did nothing and fails.
TEST(ZvxlScripts, AReportOfAClosedCubeIsNotWorkedAsIfItWereOpen) {
  const std::string home = win::HomeFolder();
  const std::string cube = home + "/closed.mdc", book = Quoted(home + "/closed.zvw");
  std::filesystem::copy_file(kCube, cube);
  const Outcome saved = RunZvxl("connections\n> [Properties] tree 1017 select " + Quoted(cube) +
                                    "\n> check 1027 off\n> ok\nsave " + book + "\n",
                                "open " + Quoted(cube) + "; attach");
  ASSERT_EQ(saved.status, 0) << saved.err;
  const std::string declined = "declined: The connection to " + cube + " has not been opened.";
  const struct {
    std::string script;
    std::string error;
  } cases[] = {
      {"update\n", "error: line 1: update: the cube " + cube +
                       " is not open; the crosstab keeps its numbers (use: refresh)\n"},
      {"drill A3\n> cancel\n", "error: line 1: drill: " + declined},
      {"navigator\n> cancel\n", "error: line 1: navigator: " + declined},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    const Outcome run = RunZvxl(c.script, "load " + book);
    EXPECT_EQ(run.status, 1);
    EXPECT_THAT(run.err, ::testing::HasSubstr(c.error));
  }
  std::filesystem::remove(cube);
  const Outcome gone = RunZvxl("drill A3\n> ok\n", "load " + book);
  EXPECT_EQ(gone.status, 1);
  EXPECT_THAT(gone.err, ::testing::HasSubstr("error: line 1: drill: "));
}

// Runs zvxl on a script read from a pipe, as `-` reads it: the first lines, then, once the file
// `ready` is there, `between` is done, and the rest of the lines follow, as a person does
// something between two commands.
Outcome RunZvxlWithPause(const std::string& first, const std::string& lines,
                         const std::string& ready, const std::function<void()>& between,
                         const std::string& rest) {
  const std::string home = win::HomeFolder();
  int pipe_ends[2];
  if (::pipe(pipe_ends) != 0) return {};
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_adddup2(&files, pipe_ends[0], STDIN_FILENO);
  posix_spawn_file_actions_addclose(&files, pipe_ends[1]);
  posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, (home + "/out.txt").c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&files, STDERR_FILENO, (home + "/err.txt").c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const char* arguments[] = {ZVXL_PROGRAM, "-cmd", first.c_str(), "-", nullptr};
  pid_t zvxl = 0;
  const int spawned = posix_spawn(&zvxl, ZVXL_PROGRAM, &files, nullptr,
                                  const_cast<char* const*>(arguments), environ);
  posix_spawn_file_actions_destroy(&files);
  ::close(pipe_ends[0]);
  if (spawned != 0) return {};
  const auto write_all = [&](const std::string& text) {
    return ::write(pipe_ends[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
  };
  // Only a guard against a zvxl that hangs: a slow machine under the sanitizers stays far inside.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(300);
  if (write_all(lines)) {
    while (!std::filesystem::exists(ready) && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    between();
    write_all(rest);
  }
  ::close(pipe_ends[1]);
  int status = 0;
  while (::waitpid(zvxl, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) ::kill(zvxl, SIGKILL);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(home + "/out.txt"),
          ReadFile(home + "/err.txt")};
}

// A cube removed while its report is open: update and refresh cannot open it again and keep the
// old numbers, and say so by failing with the server's reason.
TEST(ZvxlScripts, UpdateOrRefreshAfterTheCubeWasRemovedFailsWithTheReason) {
  const std::string home = win::HomeFolder();
  const std::string cube = home + "/removed.mdc", ready = home + "/ready.zvw";
  for (const std::string command : {"update", "refresh"}) {
    SCOPED_TRACE(command);
    std::filesystem::remove(ready);
    std::filesystem::copy_file(kCube, cube);
    const Outcome run = RunZvxlWithPause(
        "open " + Quoted(cube) + "; attach", "save " + Quoted(ready) + "\n", ready,
        [&] { std::filesystem::remove(cube); }, command + "\nshow\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_THAT(run.err, ::testing::HasSubstr("error: line 2: " + command +
                                              ": Unable to open the cube. Reason: "));
  }
}

// Runs the statements on the cube file, as another program changing it would.
void ChangeCubeFile(const std::string& cube, const std::string& statements) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(cube.c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, statements.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
}

// A cube of one dimension of 120 items beside its measure, item n's amount being n: a crosstab
// of its formulas hands out codes past the bytes a terminal is shown only as escapes.
std::string CubeOfManyItems() {
  const std::string cube = win::HomeFolder() + "/items.mdc";
  std::filesystem::copy_file(ZVDS_SAMPLES_DIR "/one-dimension.mdc", cube);
  ChangeCubeFile(cube,
                 "UPDATE dimension SET position = 2 WHERE id = 1;"
                 "INSERT INTO dimension (id, position, code, label, measures, fact_column) VALUES "
                 "(2, 1, 'ITEM', 'Items', 0, 'item');"
                 "INSERT INTO level (id, dimension_id, depth, code, label) VALUES "
                 "(20, 2, 0, 'ALL', 'All'), (21, 2, 1, 'I', 'Item');"
                 "INSERT INTO category (id, dimension_id, parent_id, position, level_id, code, "
                 "label) VALUES (200, 2, NULL, 0, 20, 'ALL', 'All items');"
                 "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 120) "
                 "INSERT INTO category (id, dimension_id, parent_id, position, level_id, code, "
                 "label) SELECT 1000 + i, 2, 200, i, 21, 'C' || i, 'Item ' || i FROM n;"
                 "DROP TABLE fact; CREATE TABLE fact (item INTEGER, amount INTEGER);"
                 "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 120) "
                 "INSERT INTO fact SELECT 1000 + i, i FROM n;");
  return cube;
}

// Each code holding a byte the terminal is shown as an escape (DEL and the five bytes
// Windows-1252 leaves undefined) types back, as `show formulas` printed its formula, as the same
// category; the code point U+0081 in place of the byte is refused, never read as another code.
TEST(ZvxlScripts, QueryFormulasTypeBackAsShowFormulasPrintsThem) {
  const std::string first = "open " + Quoted(CubeOfManyItems()) + "; attach";
  const std::string formulas = "properties +formulas\nupdate\n";
  const Outcome shown = RunZvxl(formulas + "show formulas\n", first);
  ASSERT_EQ(shown.status, 0) << shown.err;
  const std::regex row_formula(
      "\n *([0-9]+)  .*  (=ZVQuery\\(GetWB\\(\\), \"[^\"]*\", \"[^\"]*\", "
      "\"([^\"]*)\", [^\n]*\\)) *");
  std::string typed;
  for (const std::string escape : {"\\x7F", "\\x81", "\\x8D", "\\x8F", "\\x90", "\\x9D"}) {
    SCOPED_TRACE(escape);
    auto match = std::sregex_iterator(shown.out.begin(), shown.out.end(), row_formula);
    while (match != std::sregex_iterator() && (*match)[3].str().find(escape) == std::string::npos)
      ++match;
    ASSERT_NE(match, std::sregex_iterator()) << shown.out;
    const std::string formula = std::regex_replace((*match)[2].str(), std::regex("\""), "\"\"");
    typed += "enter D" + (*match)[1].str() + " \"" + formula + "\"\n";
  }
  const Outcome run = RunZvxl(formulas + typed + "show\n", first);
  ASSERT_EQ(run.status, 0) << run.err;
  // Each row typed into shows in D the value its crosstab cell shows in B and C.
  const std::regex typed_row("\n *[0-9]+  Item ([0-9]+) +([0-9]+) +([0-9]+) +([0-9]+)(?=\n)");
  int rows = 0;
  for (auto row = std::sregex_iterator(run.out.begin(), run.out.end(), typed_row);
       row != std::sregex_iterator(); ++row, ++rows) {
    EXPECT_EQ((*row)[4], (*row)[1]) << (*row)[0];
    EXPECT_EQ((*row)[2], (*row)[1]) << (*row)[0];
  }
  EXPECT_EQ(rows, 6) << run.out;

  const std::string c1 =
      std::regex_replace(typed.substr(typed.find("enter", 1)), std::regex("\\\\x81"), "\xC2\x81");
  const Outcome refused = RunZvxl(formulas + c1.substr(0, c1.find('\n')) + "\n", first);
  EXPECT_EQ(refused.status, 1);
  EXPECT_THAT(refused.err,
              ::testing::HasSubstr("enter: argument 2 cannot be a text of the system: it holds "
                                   "U+0081, which Windows-1252 lacks (the byte 0x81 is typed "
                                   "\\x81)"));
}

// A report of subsets (a find subset on the columns, an advanced subset restricted by value on
// the rows) under a chosen region, its cube file changed on disk: the refresh opens the file again
// and binds the filter line and every subset to it. Each change leaves numbers that are the sums
// of the changed file's facts, a product added joins the find subset, and no message of the data
// server about categories of the former file is seen.
TEST(ZvxlScripts, AReportOfSubsetsIsBoundToItsCubeFileAfterTheFileChanged) {
  const std::string home = win::HomeFolder();
  const std::string cube = home + "/changing.mdc", ready = home + "/ready.zvw";
  const std::string report =
      "context 3 Europe\nnavigator\n> menu \"Explore/Subsets/Find...\"\n"
      "> [Find in Cube] type 1207 \"Tent\"\n> click 1231\n> click 1228\n> click 2\n"
      "> [Navigator] drag tree 752 \"Contains \"\"Tent\"\" (Long name in All dimensions)\" to 0 2 "
      "2\n> menu \"Explore/Subsets/Advanced...\"\n"
      "> [Advanced Subset] type 1130 \"Best year in Europe\"\n> check 1137 \"Year\" on\n"
      "> page \"Value\"\n> click 1160\n> [Restrict By Value] type 1176 \"1\"\n"
      "> select 1183 \"World\"\n> click 1169\n> [Modify Dimension Setting] select 1189 "
      "\"World/Europe\"\n> ok\n> [Restrict By Value] ok\n> [Advanced Subset] click 1030\n"
      "> click 1147\n> [Navigator] drag tree 752 \"Best year in Europe\" to 2 0 5\n"
      "> menu \"File/Place In/Current worksheet\"\nsave " +
      Quoted(ready) + "\n";
  const std::string add_pole =
      "INSERT INTO category (id, dimension_id, parent_id, position, level_id, code, label) "
      "VALUES (220, 2, 204, 3, 23, 'T9', 'Tent Pole'); INSERT INTO fact SELECT time_id, 220, "
      "region_id, channel_id, 1000, 500, 1, 0.05 FROM fact WHERE product_id = 210;";
  const struct {
    const char* change;
    std::function<void()> make;
    const char* shown;  // a label the refreshed table must show
  } cases[] = {
      // The time is set, not waited for: the same contents under another modification time.
      {"touched",
       [&] {
         std::filesystem::last_write_time(
             cube, std::filesystem::last_write_time(cube) + std::chrono::hours(1));
       },
       "Ridge Tent 2P"},
      {"facts edited",
       [&] { ChangeCubeFile(cube, "UPDATE fact SET revenue_cents = revenue_cents * 2;"); },
       "Ridge Tent 2P"},
      {"a product added", [&] { ChangeCubeFile(cube, add_pole); }, "Tent Pole"},
      {"a region removed",
       [&] {
         ChangeCubeFile(
             cube, "DELETE FROM fact WHERE region_id = 303; DELETE FROM category WHERE id = 303;");
       },
       "Summit Tent 4P"},
      {"replaced by rename",
       [&] {
         const std::string next = home + "/next.mdc";
         std::filesystem::copy_file(cube, next);
         ChangeCubeFile(next, add_pole);
         std::filesystem::rename(next, cube);
       },
       "Tent Pole"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.change);
    std::filesystem::remove(ready);
    std::filesystem::remove(cube);
    std::filesystem::copy_file(kCube, cube);
    const Outcome run = RunZvxlWithPause("open " + Quoted(cube) + "; attach", report, ready, c.make,
                                         "refresh\ncontext 3\nshow\n");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_THAT(run.err, ::testing::Not(::testing::HasSubstr("names category")));
    const std::size_t refreshed = run.out.rfind("Filter: ");
    ASSERT_NE(refreshed, std::string::npos) << run.out;
    std::string table = run.out.substr(refreshed);
    // The advanced subset's row stands for a second parent of the months, no sum of one path.
    const std::size_t second_parent = table.find("All months");
    ASSERT_NE(second_parent, std::string::npos) << table;
    table.erase(table.rfind('\n', second_parent) + 1,
                table.find('\n', second_parent) - table.rfind('\n', second_parent));
    EXPECT_THAT(table, ::testing::StartsWith(
                           "Filter: Time | All products | Europe | All channels | Revenue\n"));
    EXPECT_THAT(table, ::testing::HasSubstr(c.shown));
    EXPECT_GT(ExpectFactSums(table, cube), 0);
  }
}

// A filter category that the changed file no longer has, or whose code it changed: after the
// refresh the filter line says n/a in its place and no cell is asked for (each says error),
// rather than the default's numbers under the lost category's name (or, for the measure, under
// no filter line at all); choosing a category in its popup shows that category's numbers again,
// the default standing in for the lost one too.
// A workbook saved while the place is missing loads with it missing, not with the default's
// numbers, and once the file has the category again a load shows it.
TEST(ZvxlScripts, AFilterCategoryTheChangedFileLacksShowsNoNumbers) {
  const std::string home = win::HomeFolder();
  const std::string cube = home + "/lost.mdc", ready = home + "/ready.zvw",
                    missing = home + "/missing.zvw";
  const struct {
    const char* lost;
    const char* chosen;  // the context command before the save
    const char* change;
    const char* shown;  // the filter line after the refresh
    const char* choice;
    const char* chosen_line;
    const char* saved_line;  // the filter line before the change
  } cases[] = {
      {"a region", "context 3 Europe\ncontext 3 Norway\n",
       "DELETE FROM fact WHERE region_id = 303; DELETE FROM category WHERE id = 303;",
       "Time | All products | n/a | All channels | Revenue", "context 3 Europe",
       "Time | All products | Europe | All channels | Revenue",
       "Time | All products | Norway | All channels | Revenue"},
      {"the measure", "context 5 \"Units sold\"\n",
       "DELETE FROM measure WHERE category_id = 503; DELETE FROM category WHERE id = 503;",
       "Time | All products | World | All channels | n/a", "context 5 Revenue",
       "Time | All products | World | All channels | Revenue",
       "Time | All products | World | All channels | Units sold"},
      {"the measure's code", "context 5 \"Units sold\"\n",
       "UPDATE category SET code = 'UNITS2' WHERE id = 503;",
       "Time | All products | World | All channels | n/a", "context 5 \"Units sold\"",
       "Time | All products | World | All channels | Units sold",
       "Time | All products | World | All channels | Units sold"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lost);
    std::filesystem::remove(ready);
    std::filesystem::copy_file(kCube, cube, std::filesystem::copy_options::overwrite_existing);
    const Outcome run = RunZvxlWithPause(
        "open " + Quoted(cube) + "; attach", c.chosen + ("save " + Quoted(ready) + "\n"), ready,
        [&] { ChangeCubeFile(cube, c.change); },
        "refresh\nshow\nsave " + Quoted(missing) + "\n" + c.choice + "\nshow\n");
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string lost = "Filter: " + std::string(c.shown) +
                             "\n"
                             "   A     B             C        D       E\n"
                             "1        All products  Camping  Hiking  Winter\n"
                             "2  Time  error         error    error   error\n";
    EXPECT_THAT(run.out, ::testing::HasSubstr(lost));
    const std::string chosen = run.out.substr(run.out.rfind("Filter: "));
    EXPECT_THAT(chosen, ::testing::StartsWith("Filter: " + std::string(c.chosen_line) + "\n"));
    EXPECT_EQ(ExpectFactSums(chosen, cube), 12);

    const Outcome loaded = RunZvxl("load " + Quoted(missing) + "\nshow\nupdate\nshow\n", "sheet");
    ASSERT_EQ(loaded.status, 0) << loaded.err;
    const std::size_t first = loaded.out.find(lost);
    ASSERT_NE(first, std::string::npos) << loaded.out;
    EXPECT_NE(loaded.out.find(lost, first + 1), std::string::npos) << loaded.out;

    std::filesystem::copy_file(kCube, cube, std::filesystem::copy_options::overwrite_existing);
    const Outcome back = RunZvxl("load " + Quoted(missing) + "\nshow\n", "sheet");
    ASSERT_EQ(back.status, 0) << back.err;
    EXPECT_THAT(back.out, ::testing::HasSubstr("Filter: " + std::string(c.saved_line) + "\n"));
    EXPECT_EQ(ExpectFactSums(back.out, cube), 12);
  }
}

// The default crosstab under a filter region the file lost, as a load and the update after it
// show it: n/a in the filter line and no number.
void ExpectTheLostRegionShownTwice(const std::string& out) {
  const std::string lost =
      "Filter: Time | All products | n/a | All channels | Revenue\n"
      "   A     B             C        D       E\n"
      "1        All products  Camping  Hiking  Winter\n"
      "2  Time  error         error    error   error\n";
  const std::size_t first = out.find(lost);
  ASSERT_NE(first, std::string::npos) << out;
  EXPECT_NE(out.find(lost, first + 1), std::string::npos) << out;
}

// A workbook saved under a filter category that its cube file then lost (Europe removed, its
// countries moved to North America): the load, and an update after it, say n/a where the saved
// report said Europe and show no number, as a refresh in an open workbook does; before, they
// showed World's totals under "World" without a word.
TEST(ZvxlScripts, AWorkbookLoadedAfterItsCubeLostTheFilterCategoryShowsNoNumbers) {
  const std::string home = win::HomeFolder();
  const std::string cube = home + "/lost.mdc", book = home + "/book.zvw";
  std::filesystem::copy_file(kCube, cube, std::filesystem::copy_options::overwrite_existing);
  const Outcome saved =
      RunZvxl("context 3 Europe\nsave " + Quoted(book) + "\n", "open " + Quoted(cube) + "; attach");
  ASSERT_EQ(saved.status, 0) << saved.err;
  ChangeCubeFile(cube,
                 "UPDATE drill_target SET category_id = 302 WHERE category_id = 301; "
                 "UPDATE category SET parent_id = 302 WHERE parent_id = 301; "
                 "DELETE FROM category WHERE id = 301;");
  const Outcome loaded = RunZvxl("load " + Quoted(book) + "\nshow\nupdate\nshow\n", "sheet");
  ASSERT_EQ(loaded.status, 0) << loaded.err;
  ExpectTheLostRegionShownTwice(loaded.out);
}

// Columns drilled to the lowest level and ranked, the report open in two workbooks, and a leaf
// removed from the cube file: the refresh in each workbook shows the leaf's label as n/a and the
// rest from the changed file, with no message about the leaf.
TEST(ZvxlScripts, ALeafTheChangedFileLacksShowsAsNotAvailableInEveryWorkbook) {
  const std::string home = win::HomeFolder();
  const std::string cube = home + "/leaf.mdc", ready = home + "/ready.zvw";
  std::filesystem::remove(ready);
  std::filesystem::copy_file(kCube, cube, std::filesystem::copy_options::overwrite_existing);
  const Outcome run = RunZvxlWithPause(
      "open " + Quoted(cube) + "; attach",
      "navigator\n> cell 0 1\n> menu \"Explore/Drill Down to Lowest Level\"\n> cell 1 1\n"
      "> menu \"Explore/Rank...\"\n> [Rank] ok\n"
      "> [Navigator] menu \"File/Place In/Current worksheet\"\nsave " +
          Quoted(home + "/b.zvw") + "\nsave " + Quoted(home + "/a.zvw") + "\nload " +
          Quoted(home + "/b.zvw") + "\nsave " + Quoted(ready) + "\n",
      ready,
      [&] {
        ChangeCubeFile(
            cube, "DELETE FROM fact WHERE product_id = 211; DELETE FROM category WHERE id = 211;");
      },
      "refresh\nshow\nworkbook a.zvw\nrefresh\nshow\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_THAT(run.err, ::testing::Not(::testing::HasSubstr("names category")));
  const std::string refreshed = "  Ridge Tent 2P  n/a  Trail Stove";
  const std::size_t first = run.out.find(refreshed);
  ASSERT_NE(first, std::string::npos) << run.out;
  EXPECT_NE(run.out.find(refreshed, first + 1), std::string::npos) << run.out;
  // Three rows of the 15 columns, less the rank's and the lost leaf's.
  EXPECT_EQ(ExpectFactSums(run.out.substr(run.out.rfind("Filter: ")), cube), 3 * 13);
}

// A query formula copied from a crosstab cell whose column the changed file lacks names a
// category the cube no longer has: after the refresh it shows an error, as explain says, while
// the crosstab's label shows n/a. The sheet's cell of the same key answered it with its n/a.
TEST(ZvxlScripts, AQueryFormulaCopiedFromACellOfALostCategoryShowsAnError) {
  const std::string home = win::HomeFolder();
  const std::string cube = home + "/lost.mdc", ready = home + "/ready.zvw";
  std::filesystem::remove(ready);
  std::filesystem::copy_file(kCube, cube, std::filesystem::copy_options::overwrite_existing);
  const std::string layout = "properties 0x80\ndrill C1\nupdate\n";
  const Outcome copied = RunZvxl(layout + "show formulas\n", "open " + Quoted(cube) + "; attach");
  ASSERT_EQ(copied.status, 0) << copied.err;
  // D3, the third formula of row 3: Tents in 2023.
  const std::regex query("=ZVQuery\\(GetWB\\(\\), \"[^\"]*\", \"([^\"]*)\", \"([^\"]*)\"");
  const std::string row3 = copied.out.substr(copied.out.find("\n3  "));
  std::sregex_iterator match(row3.begin(), row3.end(), query);
  for (int column = 0; column < 2 && match != std::sregex_iterator(); ++column) ++match;
  ASSERT_NE(match, std::sregex_iterator()) << copied.out;
  const std::string typed = "=ZVQuery(GetWB(), \"\"" + cube + "\"\", \"\"" +
                            std::string((*match)[1]) + "\"\", \"\"" + std::string((*match)[2]) +
                            "\"\", \"\"\"\", \"\"\"\")";

  const std::string entered = "sheet Other\nenter A1 \"" + typed + "\"\nshow\n";
  const Outcome run = RunZvxlWithPause(
      "open " + Quoted(cube) + "; attach", layout + entered + "save " + Quoted(ready) + "\n", ready,
      [&] {
        ChangeCubeFile(cube,
                       "DELETE FROM fact WHERE product_id IN (210, 211); "
                       "DELETE FROM category WHERE id IN (204, 210, 211);");
      },
      "refresh\nshow\nsheet Sheet1\nshow\nsheet Other\nexplain A1\n");
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_THAT(run.out, ::testing::StartsWith("   A\n1  217087.5\n   A\n1  error\n"));
  // The crosstab's own query formulas under the label are such formulas too.
  EXPECT_THAT(run.out,
              ::testing::HasSubstr("1        All products  Camping   n/a    Stoves    Hiking  "
                                   "Winter\n2  Time     1348187.5    199075  error  "));
  EXPECT_THAT(run.err, ::testing::HasSubstr("explain: The query formula cannot be answered. Its "
                                            "measure argument, \"" +
                                            std::string((*match)[2]) + "\", names no cell"));
}

// A query formula on a worksheet of its own, and the cube file changed: the command that opens
// the file again calculates the formula again, so it shows the changed file's number (error for
// a category the file lost, as explain says), and refresh-formulas caches that. Before, it kept
// the former file's number through update, open and attach, and refresh-formulas found nothing
// to refresh.
TEST(ZvxlScripts, AQueryFormulaShowsTheChangedFileAfterTheCommandThatOpensItAgain) {
  const std::string home = win::HomeFolder();
  const std::string cube = home + "/changing.mdc", ready = home + "/ready.zvw";
  // Camping in 2023 under the default filter, in codes the crosstab's formulas gave out first.
  const std::string formula = "=ZVQuery(GetWB(), \"\"" + cube +
                              "\"\", \"\"0!0 1!1 2!3 4!4 5!6\"\", \"\"1!7 0!:\"\", \"\"\"\", "
                              "\"\"EUR\"\")";
  const std::string setup = "properties +formulas\nupdate\nsheet Q\nenter A1 \"" + formula +
                            "\"\nrefresh-formulas\nsheet Sheet1\nsave " + Quoted(ready) + "\n";
  const struct {
    const char* change;
    const char* shown;
  } changes[] = {
      {"UPDATE fact SET revenue_cents = revenue_cents * 2;", "1  646400\n"},
      {"DELETE FROM fact WHERE product_id IN (210, 211, 212, 213); "
       "DELETE FROM category WHERE id IN (201, 204, 205, 210, 211, 212, 213);",
       "1  error\n"},
  };
  for (const std::string& command :
       {std::string("update"), "open " + Quoted(cube), std::string("attach")}) {
    for (const auto& c : changes) {
      SCOPED_TRACE(command + " after " + c.change);
      std::filesystem::remove(ready);
      std::filesystem::copy_file(kCube, cube, std::filesystem::copy_options::overwrite_existing);
      const Outcome run = RunZvxlWithPause(
          "open " + Quoted(cube) + "; attach", setup, ready,
          [&] { ChangeCubeFile(cube, c.change); }, command + "\nsheet Q\nshow\nrefresh-formulas\n");
      ASSERT_EQ(run.status, 0) << run.err;
      EXPECT_THAT(run.out, ::testing::EndsWith(std::string("   A\n") + c.shown +
                                               "refreshed 1 query formula\n"));
    }
  }
}

// Zeros suppressed (Camp Kettle sold nothing: its column is left out) and a filter category the
// changed file lacks: the refresh, the update and the load of a workbook saved before the change
// show every column with cells that say error, nothing suppressed. Before, both failed "unable to
// update the crosstab" and the load showed n/a over the former file's numbers.
TEST(ZvxlScripts, ALostFilterCategoryOnASuppressedAxisShowsEveryLeafWithErrors) {
  const std::string home = win::HomeFolder();
  const std::string cube = home + "/lost.mdc", ready = home + "/ready.zvw";
  const struct {
    const char* lost;
    const char* chosen;
    const char* change;
    const char* line;
  } cases[] = {
      {"a region", "context 3 Europe\ncontext 3 Norway\n",
       "DELETE FROM fact WHERE region_id = 303; DELETE FROM category WHERE id = 303;",
       "Filter: Time | All products | n/a | All channels | Revenue\n"},
      {"the measure", "context 5 \"Units sold\"\n",
       "DELETE FROM measure WHERE category_id = 503; DELETE FROM category WHERE id = 503;",
       "Filter: Time | All products | World | All channels | n/a\n"},
  };
  const std::string errors =
      "2  Time  error         error    error  error   error        error   "
      "                    error   error\n";
  for (const std::string command : {"refresh", "update"}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(command + " with " + c.lost + " lost");
      std::filesystem::remove(ready);
      std::filesystem::copy_file(kCube, cube, std::filesystem::copy_options::overwrite_existing);
      const Outcome run = RunZvxlWithPause(
          "open " + Quoted(cube) + "; attach",
          std::string(c.chosen) +
              "drill C1\ndrill E1\nproperties +suppress-columns\nupdate\nsave " + Quoted(ready) +
              "\n",
          ready, [&] { ChangeCubeFile(cube, c.change); }, command + "\nshow\n");
      ASSERT_EQ(run.status, 0) << run.err;
      const std::string shown = run.out.substr(run.out.rfind("Filter: "));
      EXPECT_THAT(shown, ::testing::StartsWith(c.line));
      EXPECT_THAT(shown, ::testing::HasSubstr("Trail Stove  Camp Kettle (discontinued)  Hiking"));
      EXPECT_THAT(shown, ::testing::HasSubstr(errors));

      const Outcome loaded = RunZvxl("show\n", "load " + Quoted(ready));
      ASSERT_EQ(loaded.status, 0) << loaded.err;
      EXPECT_THAT(loaded.out, ::testing::StartsWith(c.line));
      EXPECT_THAT(loaded.out, ::testing::HasSubstr(errors));
    }
  }
}

// The same lost filter place (Camping, drilled on the suppressed columns) in the navigator: a hide
// and a rank draw every cell as error, as the worksheet's own update does, and the navigator stays
// open to place the report. Before, both failed "unable to update the crosstab" and the navigator
// closed, asking to save the report.
TEST(ZvxlScripts, NavigatorStepsUnderALostFilterPlaceShowEveryCellAsError) {
  const std::string home = win::HomeFolder();
  const std::string cube = home + "/lost.mdc", ready = home + "/ready.zvw";
  const struct {
    const char* step;
    const char* lines;
    const char* placed;
  } cases[] = {
      {"hide", "> select 2 0 2 0\n> context-menu 2 0\n> choose \"Hide/Selected Categories\"\n",
       "1        All products  n/a    n/a    n/a    Hiking  Winter\n"
       "2  Time  error         error  error  error  error   error\n"
       "3  2024  error         error  error  error  error   error\n"},
      {"rank", "> cell 1 1\n> menu \"Explore/Rank...\"\n> ok\n",
       "1        All products  Rank(All products)  n/a    n/a    n/a    Hiking  Winter\n"
       "2  Time  error         error               error  error  error  error   error\n"
       "3  2023  error         error               error  error  error  error   error\n"
       "4  2024  error         error               error  error  error  error   error\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.step);
    std::filesystem::remove(ready);
    std::filesystem::copy_file(kCube, cube, std::filesystem::copy_options::overwrite_existing);
    const Outcome run = RunZvxlWithPause(
        "open " + Quoted(cube) + "; attach",
        "context 2 Camping\ndrill C1\nproperties +suppress-columns\nupdate\nsave " + Quoted(ready) +
            "\n",
        ready,
        [&] {
          ChangeCubeFile(cube,
                         "DELETE FROM fact WHERE product_id IN (210, 211, 212, 213); DELETE FROM "
                         "category WHERE id IN (201, 204, 205, 210, 211, 212, 213);");
        },
        "refresh\nnavigator\n" + std::string(c.lines) +
            "> menu \"File/Place In/Current worksheet\"\nshow\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err.find("unable to update"), std::string::npos) << run.err;
    EXPECT_THAT(run.out, ::testing::EndsWith(c.placed));
  }
}

// A lost category is written under an ID made from its codes; here the file gives that very ID
// to Camping. Norway, the filter region, lost, and the workbook saved and loaded twice: the
// filter stays n/a over errors. Before, both read back as one, and the second load showed
// Camping as the filter with World's numbers.
TEST(ZvxlScripts, ALostCategoryIsNotWrittenUnderAnIdTheCubeUses) {
  const std::string home = win::HomeFolder();
  const std::string cube = home + "/lost.mdc", first = home + "/b1.zvw", second = home + "/b2.zvw";
  // The ID the report writer makes from the codes REG and NO.
  const std::uint32_t made =
      0x80000000u | static_cast<std::uint32_t>(std::hash<std::string>{}("REG!NO") & 0x7FFFFFFFu);
  std::filesystem::copy_file(kCube, cube, std::filesystem::copy_options::overwrite_existing);
  ChangeCubeFile(cube, "UPDATE category SET id = " + std::to_string(made) +
                           " WHERE id = 201; UPDATE category SET parent_id = " +
                           std::to_string(made) + " WHERE parent_id = 201;");
  const Outcome saved = RunZvxl("context 3 Europe\ncontext 3 Norway\nsave " + Quoted(first) + "\n",
                                "open " + Quoted(cube) + "; attach");
  ASSERT_EQ(saved.status, 0) << saved.err;
  ChangeCubeFile(cube,
                 "DELETE FROM fact WHERE region_id = 303; DELETE FROM category WHERE id = 303;");
  const Outcome again = RunZvxl("save " + Quoted(second) + "\n", "load " + Quoted(first));
  ASSERT_EQ(again.status, 0) << again.err;
  const Outcome loaded = RunZvxl("show\nupdate\nshow\n", "load " + Quoted(second));
  ASSERT_EQ(loaded.status, 0) << loaded.err;
  ExpectTheLostRegionShownTwice(loaded.out);
}

// attach on a worksheet whose crosstab is wider than the default one: the new crosstab takes
// its place, with nothing of the former beside it, and an update keeps the new one. Before, the
// former's last columns stayed, and the update wrote the former report again.
TEST(ZvxlScripts, AttachOverAWiderCrosstabClearsTheFormerOne) {
  const Outcome run = RunZvxl("drill C1\nattach\nshow\nupdate\nshow\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, std::string(kDefaultCrosstab) + kDefaultCrosstab);
}

// A workbook loaded while its cube file does not open: update tries the open again and fails
// with its reason, not saying that the worksheet holds no report.
TEST(ZvxlScripts, UpdateAfterALoadWhoseCubeDidNotOpenTellsTheReason) {
  const std::string home = win::HomeFolder();
  const std::string cube = home + "/broken.mdc", book = home + "/book.zvw";
  std::filesystem::copy_file(kCube, cube, std::filesystem::copy_options::overwrite_existing);
  ASSERT_EQ(RunZvxl("save " + Quoted(book) + "\n", "open " + Quoted(cube) + "; attach").status, 0);
  std::ofstream(cube, std::ios::trunc) << "not a cube file";
  const Outcome run = RunZvxl("update\n", "load " + Quoted(book));
  EXPECT_EQ(run.status, 1);
  EXPECT_THAT(run.err, ::testing::HasSubstr("error: line 1: update: Unable to open the cube. "
                                            "Reason: " +
                                            cube + " is not a cube file.\n"));
}

// A FIFO where zvxl keeps its log or registry lock, or named as a workbook, must not make it wait
// for ever: the log is done without, the registry cannot be locked, the workbook is refused.
TEST(ZvxlScripts, FifosInTheHomeOrAsAWorkbookDoNotHang) {
  zvtest::ScopedHome home;
  ASSERT_EQ(::mkfifo((home.path() / "zvxllogfile.log").c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo((home.path() / "book.zvw").c_str(), 0600), 0);
  Outcome run = RunZvxl("show\nload \"" + (home.path() / "book.zvw").string() + "\"\n");
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_EQ(run.out, kDefaultCrosstab);
  EXPECT_THAT(run.err, ::testing::HasSubstr("error: line 2: load: The workbook "));

  zvtest::ScopedHome fresh;
  ASSERT_EQ(::mkfifo((fresh.path() / "registry.lock").c_str(), 0600), 0);
  run = RunZvxl("show\n");
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_THAT(run.err, ::testing::HasSubstr("zvxl: "));
}

// A registry zvxl cannot use at all is said in the one line that names its file and the cause;
// zvxl ends there, without the failed installation's and connection's lines after it.
TEST(ZvxlScripts, ARegistryThatCannotBeUsedIsSaidInOneLine) {
  const auto garbage = [](const std::filesystem::path& home) {
    std::ofstream(home / "registry.txt") << "garbage\n";
    // A folder that is not empty is not replaced by the rename that sets the file aside.
    std::filesystem::create_directories(home / "registry.txt.corrupt" / "kept");
  };
  const struct {
    std::function<void(const std::filesystem::path&)> make;
    std::string line;  // after "zvxl: " and before the home's path
    std::string cause;
  } cases[] = {
      {[](const auto& home) { ASSERT_EQ(::mkfifo((home / "registry.lock").c_str(), 0600), 0); },
       "cannot use the registry's lock file '", "/registry.lock': it is not a regular file (a "
                                                "FIFO, a socket or a device)"},
      {[](const auto& home) { std::filesystem::create_directory(home / "registry.txt"); },
       "cannot read the registry file '", "/registry.txt': it is a folder, not a file"},
      {garbage, "the registry file '",
       "/registry.txt' is corrupt (line 1: the first line is not \"ZVXL registry 1\") and cannot "
       "be set aside"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cause);
    zvtest::ScopedHome home;
    c.make(home.path());
    const Outcome run = RunZvxl("show\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "zvxl: " + c.line + home.path().string() + c.cause + "\n");
  }
}

// A message box is shown to the person when the next lines are meant for it, and answered by them.
TEST(ZvxlScripts, LinesBeginningWithAMarkAnswerTheWindowOpen) {
  const Outcome run =
      RunZvxl("open \"/no/such/cube.mdc\"\n> [Zorvane for Excel] expect 1 \"OK\"\n> ok\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out,
            "[Zorvane for Excel]\n"
            "  Unable to open the cube. Reason: Cannot open /no/such/cube.mdc: No such file or "
            "directory.\n"
            "  1 <OK> (default)\n");
  EXPECT_THAT(run.err, ::testing::Not(::testing::HasSubstr("[Zorvane for Excel]")));
  EXPECT_THAT(run.err, ::testing::EndsWith(
                           "error: line 1: open: could not open the cube /no/such/cube.mdc\n"));
}

// "help" in a window lists the steps that window takes, from the tables the steps are parsed by,
// and leaves the window open for the next step: a message box takes no grid steps, the navigator
// takes its grid's, its trees' and its dimension line's too.
TEST(ZvxlScripts, HelpInAWindowListsItsStepsAndKeepsItOpen) {
  const struct {
    std::string script;
    std::vector<std::string> listed;
    std::vector<std::string> not_listed;
    int status;
    std::string err_end;  // the last error: none of the window's lines
  } cases[] = {
      {"open \"/no/such/cube.mdc\"\n> help\n> [Zorvane for Excel] expect 1 \"OK\"\n> ok\n",
       {"  ok   the OK button\n", "  menu \"File/Place In/New worksheet\"   "},
       {"  cell R C", "  tree ", "  line open N"},
       1,
       "error: line 1: open: could not open the cube /no/such/cube.mdc\n"},
      {"navigator\n> help\n> cell 2 1\n> key Esc\n",
       {"  cell R C   ", "  select R1 C1 R2 C2   ", "  tree 753 expand PATH   ",
        "  tree 752 select PATH [ctrl|shift]   ", "  dblclick tree 753 PATH   ",
        "  context-menu tree 752 PATH   ", "  drag tree 753 PATH to <target>   ",
        "  drag <source> to R C ZONE   ", "  line choose N [ROW] CHOICE   ",
        "  line scroll first|left|right|last   ", "  drag line N to <target>   ", "  yes   "},
       {},
       0,
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    const Outcome run = RunZvxl(c.script);
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_THAT(run.out, ::testing::HasSubstr("Steps of this window:\n"));
    for (const std::string& line : c.listed) EXPECT_THAT(run.out, ::testing::HasSubstr(line));
    for (const std::string& line : c.not_listed)
      EXPECT_THAT(run.out, ::testing::Not(::testing::HasSubstr(line)));
    // The steps after "help" were taken by the window it listed.
    EXPECT_THAT(run.err, ::testing::EndsWith(c.err_end));
  }
}

// Commands whose file is left out ask for it in a file dialog that the ">" lines answer: a report
// written under a typed name gets the default extension, writing it again asks before replacing
// it, and it is read back from the open dialog's list; a dialog left unanswered chooses nothing.
TEST(ZvxlScripts, FileDialogsAskForTheFileACommandLeavesOut) {
  const std::string home = win::HomeFolder();
  const Outcome run = RunZvxl("drill A3\nwrite-report\n> [Save As] type 1152 \"" + home +
                              "/r\"\n> ok\nwrite-report\n> type 1152 \"" + home +
                              "/r\"\n> ok\n> [Save As] yes\nsheet Two\nread-report here\n"
                              "> [Open] type 1152 \"" +
                              home + "/r.zvx\"\n> ok\nshow\nload\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_THAT(run.err, ::testing::EndsWith("error: line 14: load: no file was chosen\n"));
  EXPECT_THAT(run.out,
              ::testing::StartsWith("[Save As]\n  1090 File &name:\n  1152 edit \"Sheet1\"\n"
                                    "  1089 Files of &type:\n"
                                    "  1136 list: >Zorvane Portable Reports (*.zvx)\n"));
  EXPECT_THAT(run.out,
              ::testing::HasSubstr("[Save As]\n  r.zvx already exists.\n"
                                   "    Do you want to replace it?\n  6 <&Yes> (default)\n"));
  EXPECT_THAT(run.out,
              ::testing::HasSubstr("4  Q1 2023      224237.5    79125  100025   45087.5\n"));
}

TEST(ZvxlScripts, AWindowLineThatFailsOrFindsNoWindowEndsTheScriptWithItsLine) {
  const struct {
    const char* script;
    const char* error;
  } cases[] = {
      {"open \"/no/such/cube.mdc\"\n> yes\nshow\n", "error: line 2: no button Yes\n"},
      {"open \"/no/such/cube.mdc\"\n> [Rank] ok\n",
       "error: line 2: the window open is [Zorvane for Excel]\n"},
      {"show\n> ok\n", "error: line 2: no window is open\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    const Outcome run = RunZvxl(c.script);
    EXPECT_EQ(run.status, 1);
    EXPECT_THAT(run.err, ::testing::EndsWith(c.error));
  }
}

// A preference changed in the options sheet holds for the next zvxl: it goes to the registry
// when the first one ends.
TEST(ZvxlScripts, APreferenceCheckedAndAcceptedIsCheckedInTheNextSession) {
  zvtest::ScopedHome home;  // the changed preference stays with this test
  const Outcome changed = RunZvxl(
      "preferences\n"
      "> [Zorvane for Excel Options] page General\n"
      "> expect \"Generate queries\" off\n"
      "> check \"Generate queries\" on\n"
      "> ok\n",
      "sheet");
  ASSERT_EQ(changed.status, 0) << changed.err;
  const Outcome next = RunZvxl(
      "preferences\n"
      "> [Zorvane for Excel Options] expect \"Generate queries\" on\n"
      "> ok\n",
      "sheet");
  ASSERT_EQ(next.status, 0) << next.err;
  EXPECT_THAT(next.out, ::testing::HasSubstr("Generate queries"));
}

// A page chosen in a dialog is drawn at once, before the next step.
TEST(ZvxlScripts, APageChosenIsDrawnAtOnce) {
  const Outcome run =
      RunZvxl("preferences\n> [Zorvane for Excel Options] page \"Drill Through\"\n> ok\n", "sheet");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_THAT(run.out, ::testing::HasSubstr("  12320 pages: General | Formatting | Suppression | "
                                            ">Drill Through | Rank\n"));
  EXPECT_THAT(run.out, ::testing::HasSubstr("  1234 [x] &Delete the log file\n"));
}

TEST(ZvxlScripts, AboutShowsTheVersion) {
  const Outcome run =
      RunZvxl("about\n> [About Zorvane for Excel] expect 1186 \"6.6 41\"\n> ok\n", "sheet");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_THAT(run.out, ::testing::HasSubstr("[About Zorvane for Excel]"));
  EXPECT_THAT(run.out, ::testing::HasSubstr("6.6 41"));
}

// A cube that moved after a session used it: opening it by its old name asks where it is now, and
// the path a person types opens it.
TEST(ZvxlScripts, AMovedCubeIsOpenedFromTheTypedPath) {
  const std::string home = win::HomeFolder();
  const std::string before = home + "/before.mdc", after = home + "/after.mdc";
  std::filesystem::copy_file(kCube, before);
  const Outcome used = RunZvxl("show\n", "open \"" + before + "\"; attach");
  ASSERT_EQ(used.status, 0) << used.err;
  std::filesystem::rename(before, after);
  const Outcome moved = RunZvxl("open \"" + before +
                                    "\"\n"
                                    "> ok\n"
                                    "> [Missing Cube] paste 1042 \"" +
                                    after +
                                    "\"\n"
                                    "> ok\n"
                                    "attach\nshow\n",
                                "sheet");
  ASSERT_EQ(moved.status, 0) << moved.err;
  EXPECT_THAT(moved.out, ::testing::HasSubstr("[Missing Cube]"));
  EXPECT_THAT(moved.out, ::testing::EndsWith(kDefaultCrosstab));
}

// A cube file that is there but does not open is named in the open's message, and nobody is asked
// where it is (a foreign file, a cube whose category hangs below no category); a file that is
// not there is asked for.
TEST(ZvxlScripts, ADamagedCubeShowsItsErrorAndIsNotAskedFor) {
  const std::string home = win::HomeFolder();
  std::ofstream(home + "/foreign.mdc") << "not a cube\n";
  std::filesystem::copy_file(kCube, home + "/damaged.mdc");
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((home + "/damaged.mdc").c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "UPDATE category SET parent_id = 99999 WHERE id = 201", nullptr,
                         nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  const struct {
    const char* file;
    std::string reason;
    bool asked;
  } cases[] = {
      {"foreign.mdc", home + "/foreign.mdc is not a cube file.", false},
      {"damaged.mdc", home + "/damaged.mdc: Category 201 has a parent that is not a category.",
       false},
      {"missing.mdc", "Cannot open " + home + "/missing.mdc: No such file or directory.", true},
  };
  for (const auto& c : cases) {
    const std::string path = home + "/" + c.file;
    const Outcome run = RunZvxl("open " + Quoted(path) + "\n", "sheet");
    EXPECT_EQ(run.status, 1) << c.file;
    EXPECT_THAT(run.err, ::testing::HasSubstr("Unable to open the cube. Reason: " + c.reason))
        << c.file;
    EXPECT_EQ(run.err.find("[Missing Cube] -> Cancel") != std::string::npos, c.asked) << run.err;
    EXPECT_THAT(run.err,
                ::testing::EndsWith("error: line 1: open: could not open the cube " + path + "\n"));
  }
}

// The sample cubes served in the home as the remote server "Sample server"; answers the first
// commands that open its sales cube and lay out the default crosstab.
std::string ServeSampleCubes() {
  std::ofstream(win::HomeFolder() + "/zvds-servers.ini")
      << "[Sample server]\nFolder=" ZVDS_SAMPLES_DIR "\n";
  return "open \"ZVDSRemote;Sample server;sales.mdc\"; attach";
}

// A report of a remote cube is published under the news item a person names in the utility's
// dialog: the portal then holds one document, the one write-report writes.
TEST(ZvxlScripts, APublishedRemoteReportIsThePortalsOneDocument) {
  zvtest::ScopedHome fresh;
  const std::string home = win::HomeFolder();
  const Outcome run = RunZvxl(
      "portal\npublish\n> [Publish to Marqen] type 1001 \"Q1 sales\"\n"
      "> ok\nportal\nwrite-report \"" +
          home + "/r.zvx\"\n",
      ServeSampleCubes());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_THAT(run.out, ::testing::HasSubstr("nothing published\n"));
  EXPECT_THAT(run.out, ::testing::EndsWith("Sample server/sales.mdc/Q1 sales.xml\n"));
  EXPECT_EQ(ReadFile(home + "/portal/Sample server/sales.mdc/Q1 sales.xml"),
            ReadFile(home + "/r.zvx"));
}

// The navigator publishes the report it shows, under the news item a person names.
TEST(ZvxlScripts, TheNavigatorPublishesItsReportToThePortal) {
  zvtest::ScopedHome fresh;
  const Outcome run = RunZvxl(
      "navigator\n> menu \"File/Publish Query to Marqen\"\n"
      "> [Publish to Marqen] type 1001 \"Navigated\"\n> ok\n> [Navigator] key Esc\nportal\n",
      ServeSampleCubes());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_THAT(run.out, ::testing::EndsWith("\nSample server/sales.mdc/Navigated.xml\n"));
  const std::string document =
      ReadFile(win::HomeFolder() + "/portal/Sample server/sales.mdc/Navigated.xml");
  EXPECT_THAT(document, ::testing::HasSubstr("<Marqen NewsItemId=\"Navigated\"/>"));
  EXPECT_THAT(document, ::testing::HasSubstr("</ZorvaneReport>"));
}

// A drill-through whose target does not open, and a publish that publishes nothing, say why and
// fail: the script stops there with an error line and a non-zero exit.
TEST(ZvxlScripts, ADrillThroughOrPublishThatIsRefusedFails) {
  const auto drill = [](const std::string& item) {
    return "select C4\ndrill-through\n> [Drill Through] select 1000 \"" + item + "\"\n> ok\n";
  };
  const struct {
    const char* name;
    const char* cube;    // copied into the home, alone; null: the sample cube where it lies
    const char* beside;  // a damaged report file written beside the copy
    bool remote;         // the sample cube served as a remote one instead
    std::string script;
    const char* told;
    const char* error;
  } cases[] = {
      {"unreadable report", "sales-reports.mdc", "sales-regions.zvx", false,
       drill("Zorvane Reports/Regions by channel"), "Unable to read the report file ",
       "drill-through: nothing was drilled through from C4"},
      {"missing cube", "sales.mdc", nullptr, false, drill("Zorvane Cubes/linked sales"),
       "Unable to open the cube. Reason: Cannot open ",
       "drill-through: nothing was drilled through from C4"},
      {"local cube", nullptr, nullptr, false, "publish\n",
       "This option is not available for local cubes", "publish: nothing was published"},
      {"refused news item", nullptr, nullptr, true,
       "publish\n> [Publish to Marqen] type 1001 \".hidden\"\n> ok\n",
       "A news item's name cannot begin with \".\"", "publish: nothing was published"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    zvtest::ScopedHome fresh;
    const std::string home = win::HomeFolder();
    std::string first = c.remote ? ServeSampleCubes() : kOpenAndAttach;
    if (c.cube) {
      std::filesystem::copy_file(ZVDS_SAMPLES_DIR "/" + std::string(c.cube), home + "/" + c.cube);
      first = "open " + Quoted(home + "/" + c.cube) + "; attach";
    }
    if (c.beside) std::ofstream(home + "/" + c.beside) << "<broken";
    const Outcome run = RunZvxl(c.script + "portal\n", first);
    EXPECT_EQ(run.status, 1);
    EXPECT_THAT(run.err, ::testing::HasSubstr(c.told));
    EXPECT_THAT(run.err, ::testing::EndsWith(std::string(c.error) + "\n"));
    EXPECT_THAT(run.err, ::testing::HasSubstr("error: line "));
    EXPECT_THAT(run.out, ::testing::Not(::testing::HasSubstr("nothing published")));
  }
}

// Without an installed help file, helpfile says so and fails.
TEST(ZvxlScripts, HelpfileWithoutAnInstalledHelpFileSaysSo) {
  zvtest::ScopedHome fresh;
  const Outcome run = RunZvxl("helpfile\n", "sheet");
  EXPECT_EQ(run.status, 1);
  EXPECT_THAT(run.err,
              ::testing::HasSubstr("The help file is not installed, or it could not be opened."));
  EXPECT_THAT(run.err,
              ::testing::EndsWith("error: line 1: helpfile: no help file could be opened\n"));
}

// The installation names its documentation in the machine's keys, found through the rendition
// that "rendition.cfg" beside the program names; without them the book cannot be started.
// An installation of its own in the home: the program with its profile, which names the
// installation's keys; answers the program.
std::string InstallZvxl() {
  const std::filesystem::path installed = std::filesystem::path(win::HomeFolder()) / "installed";
  std::filesystem::create_directory(installed);
  const std::filesystem::path built(ZVXL_PROGRAM);
  std::filesystem::copy_file(built, installed / "zvxl");
  std::filesystem::copy_file(built.parent_path() / "ZVXDPmp.DLL", installed / "ZVXDPmp.DLL");
  std::ofstream(installed / "rendition.cfg")
      << "[Rendition]\nBase Rendition Company=Valtrane\nBase Rendition Name=ZVXL\n";
  return (installed / "zvxl").string();
}

// A text value of the installation's keys, under SOFTWARE\Valtrane\ZVXL of the machine.
void SetInstallationValue(const std::string& key, const std::string& name,
                          const std::string& text) {
  win::HKEY handle = nullptr;
  ASSERT_EQ(
      win::RegCreateKeyEx(win::HKEY_LOCAL_MACHINE, ("SOFTWARE\\Valtrane\\ZVXL\\" + key).c_str(), 0,
                          nullptr, 0, win::KEY_ALL_ACCESS, nullptr, &handle, nullptr),
      win::ERROR_SUCCESS);
  win::RegSetValueEx(handle, name.c_str(), 0, win::REG_SZ,
                     reinterpret_cast<const std::uint8_t*>(text.c_str()),
                     static_cast<std::uint32_t>(text.size() + 1));
  win::RegCloseKey(handle);
}

TEST(ZvxlScripts, BooksOpensTheInstallationsBookOrSaysItCannot) {
  zvtest::ScopedHome fresh;
  const Outcome missing = RunZvxl("books\n", "sheet");
  EXPECT_EQ(missing.status, 1);
  EXPECT_THAT(missing.err,
              ::testing::EndsWith("error: line 1: books: An error occurred while starting Zorvane "
                                  "for Excel on-line books.\n"));

  const std::string program = InstallZvxl();
  SetInstallationValue("Rendition Locations", "Documentation", "/opt/zvxl/doc");
  const Outcome found = RunZvxl("books\n", "sheet", program);
  ASSERT_EQ(found.status, 0) << found.err;
  EXPECT_THAT(found.err, ::testing::Not(::testing::HasSubstr("An error occurred")));
  EXPECT_THAT(found.err, ::testing::HasSubstr("/opt/zvxl/doc/zvxl_disc.pdf"));
}

// Every command that did nothing fails with the reason its window gave, or with its own where the
// server showed nothing; a window that only shows something fails nothing.
TEST(ZvxlScripts, ACommandThatDidNothingFailsWithTheReason) {
  const std::string options = "Zorvane for Excel Options";
  const struct {
    std::string script;
    std::string first;
    std::string error;  // "" where the command succeeds
  } cases[] = {
      {"tour\n", "sheet", "line 1: tour: An error occurred while starting the Quick Tour."},
      {"web\n", "sheet",
       "line 1: web: An error occurred while starting the Valtrane On the Web HTML file."},
      {"connections\n", "sheet",
       "line 1: connections: no cube is open for this workbook (use: open CUBE)"},
      // The server closes a cube nothing uses as the dialog opens: one opened, not attached.
      {"connections\n", "open " + Quoted(kCube),
       "line 1: connections: the cube " + kCube +
           " was closed, since no worksheet or query formula of the workbook used it yet; the "
           "dialog lists only cubes in use (use: open CUBE, then attach)"},
      // Whichever step finds the fault, the command names itself.
      {"attach\n", "sheet", "line 1: attach: no cube is open for this workbook (use: open CUBE)"},
      {"drill A3\n", "sheet",
       "line 1: drill: the active worksheet is not a report of an open cube"},
      {"explain A3\n", "sheet", "line 1: explain: A3 holds no query formula"},
      {"convert\n", "sheet",
       "line 1: convert: the active worksheet is not a report of an open cube"},
      {"connections\n> cancel\n", kOpenAndAttach,
       "line 1: connections: the Properties dialog was cancelled"},
      {"preferences\n> cancel\n", kOpenAndAttach,
       "line 1: preferences: the " + options + " dialog was cancelled"},
      {"preferences\n> ok\n", kOpenAndAttach, ""},
      {"select F20\nconvert\n", kOpenAndAttach,
       "line 2: convert: the selection holds no cell of the crosstab's values; nothing was "
       "converted"},
      {"select B3:C4\nconvert\n", kOpenAndAttach, ""},
      {"delete-level F20\n", kOpenAndAttach,
       "line 1: delete-level: nothing was removed: F20 holds no label of the crosstab"},
      {"sheet Sheet2\nwrite-report r.zvx\n", kOpenAndAttach,
       "line 2: write-report: the active worksheet holds no report"},
      {"about\n", "sheet", ""},
      {"explain B3\n", kOpenAndAttach, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    const Outcome run = RunZvxl(c.script, c.first);
    if (c.error.empty()) {
      EXPECT_EQ(run.status, 0) << run.err;
    } else {
      EXPECT_EQ(run.status, 1);
      EXPECT_THAT(run.err, ::testing::EndsWith("error: " + c.error + "\n"));
    }
  }
}

// Help asked for is the answer: on standard output, with success; a usage error still fails.
TEST(ZvxlScripts, DashHPrintsTheOptions) {
  const std::string home = win::HomeFolder();
  const auto run = [&](const std::string& option) {
    const std::string command = "'" + std::string(ZVXL_PROGRAM) + "' " + option + " >'" + home +
                                "/out.txt' 2>'" + home + "/err.txt'";
    const int status = std::system(command.c_str());
    return Outcome{WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(home + "/out.txt"),
                   ReadFile(home + "/err.txt")};
  };
  const Outcome help = run("-h");
  EXPECT_EQ(help.status, 0);
  EXPECT_THAT(help.out, ::testing::StartsWith("usage: zvxl "));
  EXPECT_EQ(help.err, "");
  const Outcome wrong = run("-x");
  EXPECT_EQ(wrong.status, 2);
  EXPECT_EQ(wrong.out, "");
  EXPECT_EQ(wrong.err, "zvxl: unknown option '-x'\n" + help.out);
}

// The navigator's Help menu offers the installation's books for printing and web links, and opens
// them and the help file through the launchers.
TEST(ZvxlScripts, TheNavigatorsHelpMenuOpensTheInstallationsBooksAndLinks) {
  zvtest::ScopedHome fresh;
  const std::string program = InstallZvxl();
  SetInstallationValue("Rendition Locations", "Documentation", "/opt/zvxl/doc");
  SetInstallationValue("WebSupport", "Title", "Valtrane on the &Web");
  SetInstallationValue("WebSupport\\Home Page", "Title", "Valtrane &Home Page");
  SetInstallationValue("WebSupport\\Home Page", "URL", "https://valtrane.example/");
  SetInstallationValue("Books", "Title", "&Books for Printing");
  SetInstallationValue("Books", "zvxl_disc.pdf", "Discovering Zorvane");
  const Outcome run = RunZvxl(
      "navigator\n> menu \"Help/Valtrane on the Web/Valtrane Home Page\"\n"
      "> menu \"Help/Books for Printing/Discovering Zorvane\"\n"
      "> menu \"Help/Contents and Index\"\n> menu \"Help/About Zorvane for Excel\"\n"
      "> [About Zorvane for Excel] ok\n> key Esc\n",
      kOpenAndAttach, program);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_THAT(run.out,
              ::testing::HasSubstr("      &Books for Printing\n        Discovering Zorvane\n"));
  EXPECT_THAT(run.out,
              ::testing::HasSubstr("      Valtrane on the &Web\n        Valtrane &Home Page\n"));
  EXPECT_THAT(run.out, ::testing::HasSubstr("[About Zorvane for Excel]\n"));
  EXPECT_THAT(run.err,
              ::testing::HasSubstr(
                  "not launched: shell open \"https://valtrane.example/\" parameters \"\" "
                  "folder \"\" show 1\n"
                  "not launched: shell open \"/opt/zvxl/doc/zvxl_disc.pdf\" parameters \"\" "
                  "folder \"\" show 1\n"
                  "not launched: help \"/opt/zvxl/doc/zvxlsrv.hlp\" command 11 data 0\n"));
}

// Counts the lines of the text that begin with the start.
std::size_t LinesStartingWith(const std::string& text, const std::string& start) {
  std::size_t count = 0;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);)
    if (line.starts_with(start)) ++count;
  return count;
}

// F1 on a control of the navigator, and What's This? (from the Help menu or the toolbar) then a
// click on a control or a toolbar button, ask the installation's help file for the popup of the
// help context of what was asked about; the grid has none and asks nothing.
TEST(ZvxlScripts, HelpOnTheNavigatorsControlsAndToolbarButtonsAsksForTheirContexts) {
  zvtest::ScopedHome fresh;
  const std::string program = InstallZvxl();
  SetInstallationValue("Rendition Locations", "Documentation", "/opt/zvxl/doc");
  const Outcome run = RunZvxl(
      "navigator\n> tree 753 select \"Time\"\n> key F1\n> menu \"Help/What's This?\"\n>\n"
      "> click 104 32800\n> click 104 32856\n> click 750\n> click 104 32856\n> click 752\n"
      "> click 104 32856\n> cell 1 1\n> cell 1 1\n> key F1\n> key Esc\n",
      kOpenAndAttach, program);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_THAT(run.out, ::testing::HasSubstr(
                           "[Navigator]\n  What's This?: the next click asks for help on what it "
                           "clicks\n  menu:\n"));
  const std::string popup = "not launched: help \"/opt/zvxl/doc/zvxlsrv.hlp\" command 8 context ";
  EXPECT_THAT(run.err, ::testing::HasSubstr(popup + "131174\n" + popup + "229408\n" + popup +
                                            "131273\n" + popup + "131175\n"));
  EXPECT_EQ(LinesStartingWith(run.err, "not launched: help"), 4u) << run.err;
}

// F1 in a subset dialog of the navigator goes to the dialog's help: on its Close button the help
// file's own help on the standard button, on a field without a help context nothing.
TEST(ZvxlScripts, FOneInASubsetDialogAsksTheDialogsHelp) {
  zvtest::ScopedHome fresh;
  const std::string program = InstallZvxl();
  SetInstallationValue("Rendition Locations", "Documentation", "/opt/zvxl/doc");
  const Outcome run = RunZvxl(
      "navigator\n> menu \"Explore/Subsets/Find...\"\n> key F1\n> tab\n> tab\n> key F1\n"
      "> cancel\n> key Esc\n",
      kOpenAndAttach, program);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_THAT(run.err,
              ::testing::HasSubstr(
                  "not launched: help \"/opt/zvxl/doc/zvxlsrv.hlp\" command 12 ids none\n"));
  EXPECT_EQ(LinesStartingWith(run.err, "not launched: help"), 1u) << run.err;
}

// What the help launcher is asked for a button of a standard id: the help file's own help.
const std::string kButtonHelp =
    "not launched: help \"/opt/zvxl/doc/zvxlsrv.hlp\" command 12 ids none\n";

// The title bar's ? button of a subset dialog puts it in What's This? mode: the next click asks
// for help on what it clicks instead of pressing it (the dialog stays open), the standard
// buttons taking the help file's own help.
TEST(ZvxlScripts, TheQuestionMarkOfASubsetDialogsTitleBarAsksAboutTheControlClicked) {
  zvtest::ScopedHome fresh;
  const std::string program = InstallZvxl();
  SetInstallationValue("Rendition Locations", "Documentation", "/opt/zvxl/doc");
  const Outcome run = RunZvxl(
      "navigator\n> menu \"Explore/Subsets/Advanced...\"\n> [Advanced Subset] whats-this\n>\n"
      "> click 1147\n> check 1137 \"Month\" on\n> page \"Value\"\n> click 1160\n"
      "> [Restrict By Value] whats-this\n> click 2\n> cancel\n> [Advanced Subset] click 1147\n"
      "> [Navigator] menu \"Explore/Subsets/Find...\"\n> [Find in Cube] whats-this\n"
      "> click Close\n> cancel\n> [Navigator] key Esc\n",
      kOpenAndAttach, program);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_THAT(run.out, ::testing::HasSubstr("[Advanced Subset]\n  What's This?: the next click "
                                            "asks for help on what it clicks\n"));
  EXPECT_THAT(run.err, ::testing::HasSubstr(kButtonHelp + kButtonHelp));
  EXPECT_EQ(LinesStartingWith(run.err, "not launched: help"), 2u) << run.err;
  // The navigator's title bar has no ? button: What's This? is in its Help menu.
  const Outcome refused = RunZvxl("navigator\n> whats-this\n");
  EXPECT_NE(refused.status, 0);
  EXPECT_THAT(refused.err, ::testing::HasSubstr("the window has no ? button in its title bar"));
}

// In the options sheet, tab runs through the page's controls to the sheet's OK and Cancel, where
// F1 asks the help file's help on the button; the title bar's ? button does the same for the
// next click, and a spin button's arrow steps the number beside it.
TEST(ZvxlScripts, TheOptionsSheetsButtonsAreReachedByTabAndItsSpinByItsArrows) {
  zvtest::ScopedHome fresh;
  const std::string program = InstallZvxl();
  SetInstallationValue("Rendition Locations", "Documentation", "/opt/zvxl/doc");
  std::string tabs;
  for (int i = 0; i < 9; ++i) tabs += "> tab\n";  // the tabs, the General page's seven, OK
  const Outcome run = RunZvxl("preferences\n" + tabs +
                                  "> key F1\n> whats-this\n> click Cancel\n> scroll 1024 up\n"
                                  "> expect 1026 \"2\"\n> ok\npreferences\n> expect 1026 \"2\"\n"
                                  "> ok\n",
                              "sheet", program);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_THAT(run.err, ::testing::HasSubstr(kButtonHelp + kButtonHelp));
  EXPECT_EQ(LinesStartingWith(run.err, "not launched: help"), 2u) << run.err;
}

// A right click on a node of the dimension viewer opens no menu, and the step says so: the script
// stops there, before a choice that has no menu to be made in.
TEST(ZvxlScripts, ARightClickInTheDimensionViewerSaysThatNoMenuOpened) {
  const Outcome run =
      RunZvxl("navigator\n> context-menu tree 753 \"Time/2024\"\n> choose \"Edit\"\n");
  EXPECT_NE(run.status, 0);
  EXPECT_THAT(run.err, ::testing::HasSubstr("error: line 2: the right click opened no menu\n"));
  EXPECT_THAT(run.err, ::testing::Not(::testing::HasSubstr("no context menu is open")));
}

// Two copies of the sample cube under the test's own home: two cubes of one workbook whose
// numbers can be summed from the same facts.
struct TwoCubes {
  zvtest::ScopedHome home;
  std::string a = (home.path() / "A.mdc").string();
  std::string b = (home.path() / "B.mdc").string();
  TwoCubes() {
    std::filesystem::copy_file(kCube, a);
    std::filesystem::copy_file(kCube, b);
  }
  std::string OpenAndAttachA() const { return "open " + Quoted(a) + "; attach"; }
};

// The tables printed after the last window a script answered.
std::string TablesAfterWindows(const std::string& out) {
  const std::size_t window = out.rfind("\n[");
  const std::size_t tables = out.find("Filter: ", window == std::string::npos ? 0 : window);
  return tables == std::string::npos ? std::string() : out.substr(tables);
}

// The report modules a saved workbook file holds.
int ReportModules(const std::string& book) {
  const std::string text = ReadFile(book);
  const std::regex module(R"(Sub OpenReport[0-9]+\(\))");
  return static_cast<int>(
      std::distance(std::sregex_iterator(text.begin(), text.end(), module), {}));
}

// A workbook loaded while one of its cubes is missing (the missing-cube dialog cancelled) and
// saved keeps that cube's report: with the cube back, it opens with the report as it was.
TEST(ZvxlScripts, ASaveKeepsTheReportOfACubeThatWasMissingAtLoad) {
  const TwoCubes cubes;
  const std::string book = (cubes.home.path() / "wb.zvw").string();
  const Outcome saved =
      RunZvxl("sheet Two\nopen " + Quoted(cubes.b) + "\nattach " + Quoted(cubes.b) +
                  "\ncontext 5 Cost\nshow\nsave " + Quoted(book) + "\n",
              cubes.OpenAndAttachA());
  ASSERT_EQ(saved.status, 0) << saved.err;
  ASSERT_THAT(saved.out, ::testing::StartsWith("Filter: Time | All products | World | "
                                               "All channels | Cost\n"));

  std::filesystem::rename(cubes.b, cubes.b + ".away");
  // Its worksheet keeps its cells: the filter bar's placeholder is not taken for the reason.
  const Outcome told = RunZvxl("sheet Two\ncontext\n", "load " + Quoted(book));
  EXPECT_EQ(told.status, 1);
  EXPECT_THAT(told.err, ::testing::EndsWith(
                            "error: line 2: context: the worksheet's report was not rebuilt, since "
                            "its cube " +
                            cubes.b +
                            " could not be opened when the report was "
                            "read: the filter bar shows no filter line (a load with the cube in "
                            "place rebuilds the report)\n"));
  const Outcome resaved = RunZvxl("save\n", "load " + Quoted(book));
  ASSERT_EQ(resaved.status, 0) << resaved.err;
  EXPECT_EQ(ReportModules(book), 2);
  std::filesystem::rename(cubes.b + ".away", cubes.b);

  const Outcome loaded = RunZvxl("sheet Two\nshow\n", "load " + Quoted(book));
  ASSERT_EQ(loaded.status, 0) << loaded.err;
  EXPECT_EQ(loaded.out, saved.out);
}

// A report read onto a report worksheet replaces the worksheet's report, whether of another cube
// or of the same: the former crosstab (a larger one) goes, the filter line, the numbers and the
// context all follow the report read, and the workbook saves one report for the worksheet.
TEST(ZvxlScripts, AReportReadOntoAReportWorksheetReplacesItsReport) {
  const TwoCubes cubes;
  for (const std::string& cube : {cubes.b, cubes.a}) {
    SCOPED_TRACE(cube);
    const std::string report = (cubes.home.path() / "europe.zvx").string();
    const std::string book = (cubes.home.path() / "book.zvw").string();
    const Outcome run =
        RunZvxl("open " + Quoted(cube) + "\nsheet Two\nattach " + Quoted(cube) +
                    "\ncontext 3 Europe\nwrite-report " + Quoted(report) +
                    "\nsheet Sheet1\ndrill A3\ndrill C1\nread-report " + Quoted(report) +
                    " here\nshow\ncontext 5 Cost\nshow\nsave " + Quoted(book) + "\n",
                cubes.OpenAndAttachA());
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<PrintedTable> tables = PrintedTables(run.out);
    ASSERT_EQ(tables.size(), 2u) << run.out;
    EXPECT_EQ(tables[0].first.region, "Europe");
    EXPECT_EQ(tables[1].first.region, "Europe");
    EXPECT_EQ(tables[1].first.measure, "Cost");
    EXPECT_EQ(ExpectFactSums(run.out), 24);
    EXPECT_EQ(ReportModules(book), 2);
  }
}

// A display currency chosen in the navigator is the cube's: once the navigator's report is
// placed, every worksheet of the cube shows it; a navigator left without placing its report
// leaves the currency as it was.
TEST(ZvxlScripts, ACurrencyChosenInTheNavigatorReachesEveryWorksheetOfTheCube) {
  const std::string convert =
      "navigator\n> menu \"Explore/Convert Currency...\"\n> select 1202 \"US dollar\"\n> ok\n";
  const struct {
    const char* leave;
    double rate;
  } cases[] = {
      {"> [Navigator] menu \"File/Place In/Current worksheet\"\n", 1.08},
      {"> [Navigator] menu \"File/Place In/New worksheet\"\n", 1.08},
      {"> [Navigator] key Esc\n> [Zorvane for Excel] no\n", 1.0},
  };
  for (const auto& leaving : cases) {
    SCOPED_TRACE(leaving.leave);
    const Outcome run = RunZvxl("sheet Two\nattach\n" + convert + leaving.leave +
                                "sheet Sheet1\nshow\nupdate\nshow\nsheet Two\nshow\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ExpectFactSums(TablesAfterWindows(run.out), kCube, leaving.rate), 36);
  }
}

// The navigator's new worksheet is protected as every worksheet the server adds; refresh works
// on it, also once the workbook was saved and loaded again, and with query formulas, which it
// calculates again.
TEST(ZvxlScripts, RefreshWorksOnTheNavigatorsNewWorksheet) {
  for (const std::string formulas : {"", "properties 0x80\nupdate\n"}) {
    SCOPED_TRACE(formulas);
    zvtest::ScopedHome fresh;
    const std::string book = Quoted((fresh.path() / "book.zvw").string());
    const Outcome placed =
        RunZvxl("navigator\n> [Navigator] menu \"File/Place In/New worksheet\"\n" + formulas +
                "refresh\nshow\nsave " + book + "\n");
    ASSERT_EQ(placed.status, 0) << placed.err;
    EXPECT_EQ(TablesAfterWindows(placed.out), kDefaultCrosstab);
    const Outcome loaded = RunZvxl("sheet sales\nrefresh\nshow\n", "load " + book);
    ASSERT_EQ(loaded.status, 0) << loaded.err;
    EXPECT_EQ(loaded.out, kDefaultCrosstab);
  }
}

// save-as into a folder that does not exist is refused by the dialog, which asks again; a report
// file that cannot be written is told and fails the command.
TEST(ZvxlScripts, SaveAsTellsWhenTheReportFileCannotBeWritten) {
  zvtest::ScopedHome fresh;
  const std::string missing = (fresh.path() / "no-such-folder" / "r.zvx").string();
  const Outcome refused = RunZvxl("save-as\n> [Save As] type 1152 " + Quoted(missing) +
                                  "\n> ok\n> [Save As] ok\n"
                                  "> [Save As] cancel\n");
  EXPECT_EQ(refused.status, 1);
  EXPECT_THAT(refused.err,
              ::testing::EndsWith("error: line 1: save-as: the Save As dialog was cancelled\n"));
  EXPECT_THAT(refused.out, ::testing::HasSubstr("Path does not exist."));
  EXPECT_FALSE(std::filesystem::exists(missing));

  // A folder where the file would go: the name is taken, and the file cannot replace it.
  const std::string taken = (fresh.path() / "taken.zvx").string();
  std::filesystem::create_directory(taken);
  const Outcome failed = RunZvxl("save-as\n> [Save As] type 1152 " + Quoted(taken) +
                                 "\n> ok\n> [Save As] yes\n> [Zorvane for Excel] ok\n");
  EXPECT_NE(failed.status, 0);
  EXPECT_THAT(failed.out, ::testing::HasSubstr("Unable to save file " + taken + ". Reason: "));
  EXPECT_THAT(failed.err, ::testing::HasSubstr("save-as: the report file could not be written"));
}

// A sub-cube whose file cannot be written (a folder has its name) is told, with the cause, and
// fails save-as.
TEST(ZvxlScripts, SaveAsFailsWhenTheSubCubeCannotBeWritten) {
  zvtest::ScopedHome fresh;
  const std::string taken = (fresh.path() / "taken.mdc").string();
  std::filesystem::create_directory(taken);
  const Outcome run = RunZvxl("save-as\n> [Save As] type 1152 " + Quoted(taken) +
                              "\n> ok\n> [Save As] yes\n> ok\nshow\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_THAT(run.out, ::testing::HasSubstr("Cannot write " + taken));
  EXPECT_THAT(run.err, ::testing::EndsWith("error: line 1: save-as: the sub-cube was not saved: "
                                           "it is not a regular file (a link, a FIFO, a device "
                                           "or a folder) (the data server answered status 116)\n"));
}

// A crosstab of more cells than one query may ask (2,050 x 2,052) is refused by the data server:
// attach says so and fails, the worksheet left empty.
TEST(ZvxlScripts, AttachFailsWhenTheCrosstabCannotBeLaidOut) {
  zvtest::ScopedHome fresh;
  const std::string cube = (fresh.path() / "big.mdc").string();
  std::filesystem::copy_file(kCube, cube);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(cube.c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db,
                         "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n "
                         "WHERE i < 2047) "
                         "INSERT INTO category (id, dimension_id, parent_id, position, level_id, "
                         "code, label) "
                         "SELECT 10000 + i, 2, 200, 10 + i, 21, 'XP' || i, 'Line ' || i FROM n "
                         "UNION ALL SELECT 20000 + i, 1, 100, 10 + i, 11, 'XY' || i, 'Year ' || i "
                         "FROM n WHERE i < 2047;"
                         "UPDATE cube SET stamp = stamp + 1;",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  const Outcome run = RunZvxl("open " + Quoted(cube) + "\nattach\n> ok\nshow\n", "sheet");
  EXPECT_EQ(run.status, 1);
  EXPECT_THAT(run.out, ::testing::HasSubstr("More than 4194304 cells were asked at once."));
  EXPECT_THAT(
      run.err,
      ::testing::EndsWith("error: line 2: attach: could not lay out a crosstab of " + cube + "\n"));
}

// A name typed without an extension takes the extension of the type chosen: the sub-cube.
TEST(ZvxlScripts, SaveAsWritesTheKindOfFileChosenInFilesOfType) {
  zvtest::ScopedHome fresh;
  const std::string home = fresh.path().string();
  const Outcome saved =
      RunZvxl("save-as\n> [Save As] select 1136 \"Zorvane Cube (*.mdc)\"\n> type 1152 " +
              Quoted(home + "/eu3") + "\n> ok\n");
  ASSERT_EQ(saved.status, 0) << saved.err;
  EXPECT_TRUE(std::filesystem::is_regular_file(home + "/eu3.mdc"));
  EXPECT_FALSE(std::filesystem::exists(home + "/eu3.zvx"));
  const Outcome opened = RunZvxl("attach\nshow\n", "open " + Quoted(home + "/eu3.mdc"));
  ASSERT_EQ(opened.status, 0) << opened.err;
  EXPECT_EQ(opened.out.substr(opened.out.find("Filter: ")), kDefaultCrosstab);
}

// A drill-through from a worksheet that holds no report says so and fails.
TEST(ZvxlScripts, ADrillThroughFromAWorksheetWithoutAReportFails) {
  const Outcome run = RunZvxl("sheet Notes\ndrill-through C4\nshow\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_THAT(run.err, ::testing::EndsWith(
                           "error: line 2: drill-through: the active worksheet holds no report\n"));
}

// A bit of the word the preferences gave an attached worksheet is set and cleared by its name,
// and shows from the next update.
TEST(ZvxlScripts, APropertyBitIsSetByItsNameOnAnAttachedWorksheet) {
  const Outcome run =
      RunZvxl("properties\nproperties +formulas\nshow formulas\nupdate\nshow formulas\n"
              "properties -formulas\nproperties\n");
  ASSERT_EQ(run.status, 0) << run.err;
  std::istringstream lines(run.out);
  std::string before, after;
  std::getline(lines, before);
  EXPECT_THAT(before, ::testing::StartsWith("0x"));
  EXPECT_THAT(before, ::testing::Not(::testing::HasSubstr("formulas")));
  EXPECT_THAT(run.out, ::testing::EndsWith(before + "\n"));
  const std::string query = "=ZVQuery(GetWB(), \"" + kCube;
  const std::size_t first = run.out.find(query);
  ASSERT_NE(first, std::string::npos) << run.out;
  EXPECT_GT(first, run.out.find("Filter: ", run.out.find("Filter: ") + 1))
      << "no query formula before the update";
}

// A workbook whose Auto_Open works as long as the macro runner lets it: a command long enough for
// Ctrl-C to come during it. Its macros call a tree of procedures, about a million calls, until the
// runner's work bound ends them when nothing else does. Auto_Open begins with the statement
// `first`.
void SaveLongWorkbook(const std::string& path, const std::string& first) {
  std::string module = "Sub Auto_Open()\r\n " + first + "\r\n Run \"P1\"\r\nEnd Sub\r\n";
  constexpr int kDepth = 5, kCalls = 16;
  for (int level = 1; level <= kDepth; ++level) {
    module += "Sub P" + std::to_string(level) + "()\r\n";
    for (int call = 0; call < kCalls; ++call) module += " P" + std::to_string(level + 1) + "\r\n";
    module += "End Sub\r\n";
  }
  module += "Sub P" + std::to_string(kDepth + 1) +
            "()\r\n Dim l As Long\r\n l = 1\r\n l = 2\r\n l = 3\r\nEnd Sub\r\n";
  const auto app = ole::MakeRef<excel::Application>(excel::Version::kExcel2000);
  const ole::Ref<excel::Workbook> book = app->AddWorkbook();
  book->Modules() = {{"Module1", module, false}};
  excel::SaveWorkbookFile(*book, path);
}

// Ctrl-C stops a script once the command it came during has stopped where stopping is safe (a
// workbook's macros, at their next statement): the script's next line is not run, and zvxl ends
// with the status of a program SIGINT ended.
TEST(ZvxlScripts, CtrlCStopsAScriptAfterTheCommandUnderWay) {
  const std::string home = win::HomeFolder();
  SaveLongWorkbook(home + "/long.zvw", "MsgBox \"started\"");
  std::ofstream(home + "/script.zvxl") << "sheet\nload \"" << home << "/long.zvw\"\nshow\n";
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, (home + "/out.txt").c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&files, STDERR_FILENO, (home + "/err.txt").c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const std::string script = home + "/script.zvxl";
  char* const arguments[] = {const_cast<char*>(ZVXL_PROGRAM), const_cast<char*>(script.c_str()),
                             nullptr};
  pid_t zvxl = 0;
  ASSERT_EQ(posix_spawn(&zvxl, ZVXL_PROGRAM, &files, nullptr, arguments, environ), 0);
  posix_spawn_file_actions_destroy(&files);
  // The box, answered unattended, says on standard error that the macros began their work.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (ReadFile(home + "/err.txt").find("started") == std::string::npos &&
         std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ::kill(zvxl, SIGINT);
  int status = 0;
  while (::waitpid(zvxl, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) ::kill(zvxl, SIGKILL);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 130);
  const std::string err = ReadFile(home + "/err.txt");
  EXPECT_THAT(err, ::testing::HasSubstr("Code execution has been interrupted"));
  EXPECT_THAT(err, ::testing::EndsWith("error: line 2: load: interrupted\n"));
  EXPECT_EQ(ReadFile(home + "/out.txt").find("(empty)"), std::string::npos);
}

// A copy of the sample cube with more categories, made by the SQL given.
std::string SalesCubeWith(const std::string& name, const std::string& sql) {
  const std::string cube = win::HomeFolder() + "/" + name;
  std::filesystem::copy_file(kCube, cube, std::filesystem::copy_options::overwrite_existing);
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open(cube.c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, (sql + "UPDATE cube SET stamp = stamp + 1;").c_str(), nullptr,
                         nullptr, nullptr),
            SQLITE_OK)
      << sqlite3_errmsg(db);
  sqlite3_close(db);
  return cube;
}

// The processor time of the finished child processes so far.
double ChildProcessorSeconds() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// A dimension whose root has thousands of children of 16 leaves lays out and drills up in time
// that grows with the labels written, not with their square: the bold drill-up cue asks of each
// row label whether the next one is its child, and the drill up asks it of every label it takes
// away. Eight times the labels may take at most sixteen times the processor time (with a walk of
// the dimension for each label, 4,096 groups took 14 s to lay out).
TEST(ZvxlScripts, ABigDimensionLaysOutAndDrillsUpInTimeThatFollowsItsLabels) {
  zvtest::ScopedHome fresh;
  const auto seconds = [](int groups) {
    const std::string n =
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ";
    const std::string cube = SalesCubeWith(
        "groups" + std::to_string(groups) + ".mdc",
        n + std::to_string(groups - 1) +
            ") INSERT INTO category (id, dimension_id, parent_id, position, level_id, code, "
            "label) SELECT 30000 + i, 1, 100, 10 + i, 11, 'G' || i, 'Group ' || i FROM n;" +
            n + std::to_string(16 * groups - 1) +
            ") INSERT INTO category (id, dimension_id, parent_id, position, level_id, code, "
            "label) SELECT 100000 + i, 1, 30000 + i / 16, i % 16, 12, 'L' || i, 'Leaf ' || i "
            "FROM n;");
    const double start = ChildProcessorSeconds();
    const Outcome run = RunZvxl("drill A2\nshow\n", "open " + Quoted(cube) + "; attach");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_THAT(run.out, ::testing::HasSubstr("\n2  Time "));
    EXPECT_EQ(run.out.find("\n3 "), std::string::npos);  // the root's row alone is left
    return ChildProcessorSeconds() - start;
  };
  const double few = seconds(512);
  const double many = seconds(4096);
  EXPECT_LT(many, 16 * few) << few << " s for 512 groups, " << many << " s for 4096";
}

// The navigator's steps over a dimension of many categories take time that grows with the
// categories they touch, not with their square: a Find all of half the leaves of groups not yet
// loaded, the dimension viewer's expand and the dimension line's list of a root with thousands of
// children, a rank of its rows, a drill up and down of it, and a selection of half its rows a page
// at a time (indented by parentage). Eight times the categories may take at most sixteen times the
// processor time (looking up each found leaf by a walk of the tree, listing each child beside a
// count of its siblings, or drawing each page by a walk of the whole axis, took 64 times).
TEST(ZvxlScripts, TheNavigatorsStepsOverABigDimensionTakeTimeThatFollowsItsCategories) {
  zvtest::ScopedHome fresh;
  const std::string n = "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ";
  const std::string insert =
      "INSERT INTO category (id, dimension_id, parent_id, position, level_id, code, label) ";
  // The children of Time, each with `leaves` leaves of its own, named even and odd by turns.
  const auto cube = [&](int children, int leaves) {
    std::string sql = n + std::to_string(children - 1) + ") " + insert +
                      "SELECT 30000 + i, 1, 100, 10 + i, 11, 'G' || i, 'Group ' || i FROM n;";
    if (leaves > 0)
      sql += n + std::to_string(children * leaves - 1) + ") " + insert +
             "SELECT 100000 + i, 1, 30000 + i / " + std::to_string(leaves) + ", i % " +
             std::to_string(leaves) + ", 12, 'L' || i, CASE i % 2 WHEN 0 THEN 'even ' ELSE " +
             "'odd ' END || i FROM n;";
    return SalesCubeWith("big" + std::to_string(children) + "x" + std::to_string(leaves) + ".mdc",
                         sql);
  };
  const auto fixed = [](std::string steps) {
    return [steps](int) { return "navigator\n" + steps; };
  };
  // From the first child down, a page of the grid at a time, the rows indented by parentage.
  const auto select_half = [](int rows) {
    std::string steps = "properties +indent\nnavigator\n> cell 2 0\n";
    for (int row = 0; row < rows / 2; row += 24) steps += "> key Shift+PageDown\n";
    return steps + "> key Esc\n";
  };
  const struct {
    int children, leaves;
    std::function<std::string(int children)> steps;
  } cases[] = {
      {256, 16,
       fixed("> menu \"Explore/Subsets/Find...\"\n> [Find in Cube] type 1207 \"even\"\n"
             "> click 1231\n> click 2\n> [Navigator] key Esc\n")},
      {2048, 0,
       fixed("> tree 753 expand \"Time\"\n> line open 1\n> cell 1 1\n> menu \"Explore/Rank...\"\n"
             "> [Rank] ok\n> [Navigator] dblclick 1 0\n> dblclick 1 0\n> key Esc\n"
             "> [Zorvane for Excel] no\n")},
      {2048, 0, select_half},
  };
  for (const auto& step : cases) {
    SCOPED_TRACE(step.steps(step.children).substr(0, 80));
    const auto seconds = [&](int times) {
      const std::string big = cube(step.children * times, step.leaves);
      const double start = ChildProcessorSeconds();
      const Outcome run =
          RunZvxl(step.steps(step.children * times), "open " + Quoted(big) + "; attach");
      EXPECT_EQ(run.status, 0) << run.err;
      return ChildProcessorSeconds() - start;
    };
    const double few = seconds(1);
    const double many = seconds(8);
    EXPECT_LT(many, 16 * few) << few << " s for the fewer categories, " << many << " s for more";
  }
}

// The sample cube with `leaves` more quarters of a year and as many more product types, which
// sold nothing: drilled to them, a report suppressed both ways shows a few cells of their square.
std::string SuppressedCube(int leaves) {
  const std::string n =
      "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < " +
      std::to_string(leaves - 1) + ") ";
  return SalesCubeWith(
      "suppressed.mdc",
      n + "INSERT INTO category (id, dimension_id, parent_id, position, level_id, code, label) "
          "SELECT 10000 + i, 1, 101, 10 + i, 12, 'XQ' || i, 'Quarter ' || i FROM n;" +
          n + "INSERT INTO category (id, dimension_id, parent_id, position, level_id, code, label) "
          "SELECT 20000 + i, 2, 201, 10 + i, 22, 'XT' || i, 'Type ' || i FROM n;");
}

// A workbook whose Auto_Open hands ExecuteXML a report of about 1,000 x 1,000 suppressed cells
// 100 times (once for every pair of its 10 worksheets). Reading the report is cheap and the
// worksheet shows a few cells, but each update asks the data server for the whole grid, a tenth
// of a second of work or more: that work counts against the macros' bound as what it costs, so
// the load ends after a few rebuilds, within seconds.
TEST(ZvxlScripts, AWorkbookRebuildingASuppressedReportAgainAndAgainEndsOnTheWorkBound) {
  zvtest::ScopedHome fresh;
  const std::string cube = SuppressedCube(1000);
  const std::string book = win::HomeFolder() + "/suppressed.zvw";
  const Outcome saved =
      RunZvxl("properties +suppress-rows +suppress-columns\ndrill A3\ndrill C1\nsave " +
                  Quoted(book) + "\n",
              "open " + Quoted(cube) + "; attach");
  ASSERT_EQ(saved.status, 0) << saved.err;

  const auto app = ole::MakeRef<excel::Application>(excel::Version::kExcel2000);
  const ole::Ref<excel::Workbook> hostile = excel::ReadWorkbookFile(*app, book);
  const std::string execute = " Run \"ExecuteXML\", ThisWorkbook.Name, lSheetIndex\r\n";
  bool wrapped = false;
  for (excel::MacroModule& module : hostile->Modules()) {
    std::string& text = module.text;
    const std::size_t at = text.find(execute);
    if (at == std::string::npos) continue;
    text.insert(at + execute.size(), " MsgBox \"rebuilt\"\r\n Next v\r\n Next w\r\n");
    // The run of the report's pieces, which hand it over again each time.
    const std::size_t dims = text.find(" Dim lIndex As Long\r\n") + 21;
    const std::size_t pieces = text.find(" Run \"", dims);
    text.insert(pieces, " For Each w In ThisWorkbook.Worksheets\r\n"
                        " For Each v In ThisWorkbook.Worksheets\r\n");
    text.insert(dims, " Dim w As Worksheet\r\n Dim v As Worksheet\r\n");
    wrapped = true;
  }
  ASSERT_TRUE(wrapped);
  while (hostile->Sheets().size() < 10) hostile->AddSheet();
  excel::SaveWorkbookFile(*hostile, book);

  const Outcome run = RunZvxl("load " + Quoted(book) + "\n", "");
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_THAT(run.err, ::testing::HasSubstr("the macros did more than 4194304 steps of work"));
  // Each rebuild weighs a million cells: the bound comes within ten of them.
  std::size_t rebuilt = 0;
  for (std::size_t at = 0; (at = run.err.find("] rebuilt -> ", at)) != std::string::npos; ++at)
    ++rebuilt;
  EXPECT_GE(rebuilt, 1u);
  EXPECT_LE(rebuilt, 10u);
}


// A report of 2,000 x 2,000 suppressed cells shows a few of them, yet its update asks the data
// server for all 4 million, about half the work bound of a load: a workbook of one such report
// opens again, one of two does not, and its save says so (the file is saved all the same).
TEST(ZvxlScripts, ASaveTellsWhenItsWorkbookCouldNotOpenAgainWithinTheWorkBound) {
  zvtest::ScopedHome fresh;
  const std::string cube = SuppressedCube(2000);
  const std::string report =
      "attach\nproperties +suppress-rows +suppress-columns\ndrill A3\ndrill C1\n";
  const struct {
    const char* name;
    std::string reports;
    bool opens;
  } cases[] = {{"one.zvw", report, true}, {"two.zvw", report + "sheet Two\n" + report, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string book = win::HomeFolder() + "/" + c.name;
    const Outcome saved =
        RunZvxl(c.reports + "save " + Quoted(book) + "\n", "open " + Quoted(cube));
    ASSERT_EQ(saved.status, 0) << saved.err;
    const std::string warning = "save: warning: " + book + " may not open again";
    EXPECT_EQ(saved.err.find(warning) == std::string::npos, c.opens) << saved.err;

    const Outcome loaded = RunZvxl("load " + Quoted(book) + "\n", "");
    EXPECT_EQ(loaded.status == 0, c.opens) << loaded.err;
  }
}

}  // namespace
