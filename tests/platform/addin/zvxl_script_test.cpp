// The program zvxl run on scripts against the sample cube, as a person runs it: each worksheet it
// prints is compared with the expected table, and every number in it with the sum that SQLite
// takes over the cube file's own facts.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/scoped_home.h"
#include "win/home.h"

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

// Runs zvxl on the script after it has opened the sample cube and laid out its default crosstab
// on the first worksheet, as `make run` does. A zvxl that hangs is ended after two minutes.
Outcome RunZvxl(const std::string& script) {
  const std::string home = win::HomeFolder();
  std::ofstream(home + "/script.zvxl") << script;
  const std::string command = "timeout 120 '" ZVXL_PROGRAM "' -cmd 'open \"" + kCube +
                              "\"; attach' '" + home + "/script.zvxl' >'" + home + "/out.txt' 2>'" +
                              home + "/err.txt'";
  const int status = std::system(command.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(home + "/out.txt"),
          ReadFile(home + "/err.txt")};
}

// Revenue of a time category and a product category, named by their labels, summed by SQLite over
// every fact below both (in euros; the facts hold cents).
class FactSums {
public:
  FactSums() {
    EXPECT_EQ(sqlite3_open_v2(kCube.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    EXPECT_EQ(sqlite3_prepare_v2(db_, R"(
        WITH RECURSIVE below(root, id) AS (
          SELECT id, id FROM category
          UNION ALL SELECT below.root, category.id FROM category JOIN below
                    ON category.parent_id = below.id)
        SELECT total(revenue_cents) / 100.0 FROM fact
        WHERE time_id IN (SELECT id FROM below WHERE root =
                            (SELECT id FROM category WHERE dimension_id = 1 AND label = ?1))
          AND product_id IN (SELECT id FROM below WHERE root =
                            (SELECT id FROM category WHERE dimension_id = 2 AND label = ?2)))",
                                 -1, &sum_, nullptr),
              SQLITE_OK);
  }
  ~FactSums() {
    sqlite3_finalize(sum_);
    sqlite3_close(db_);
  }

  double Revenue(const std::string& time, const std::string& product) {
    sqlite3_reset(sum_);
    sqlite3_bind_text(sum_, 1, time.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(sum_, 2, product.c_str(), -1, SQLITE_TRANSIENT);
    EXPECT_EQ(sqlite3_step(sum_), SQLITE_ROW);
    return sqlite3_column_double(sum_, 0);
  }

private:
  sqlite3* db_ = nullptr;
  sqlite3_stmt* sum_ = nullptr;
};

// Checks every number of a printed crosstab (time down, products across, labels in row 1 and
// column A) against the facts; answers how many were checked.
int ExpectFactSums(const std::string& table) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream lines(table);
  const std::regex gap(" {2,}");
  for (std::string line; std::getline(lines, line);) {
    rows.emplace_back(std::sregex_token_iterator(line.begin(), line.end(), gap, -1),
                      std::sregex_token_iterator());
  }
  FactSums facts;
  int checked = 0;
  // rows[0]: column letters; rows[1]: the row number, then the product labels.
  for (std::size_t r = 2; r < rows.size(); ++r) {
    for (std::size_t c = 2; c < rows[r].size() && c < rows[1].size() + 1; ++c) {
      EXPECT_DOUBLE_EQ(std::stod(rows[r][c]), facts.Revenue(rows[r][1], rows[1][c - 1]))
          << rows[r][1] << " / " << rows[1][c - 1];
      ++checked;
    }
  }
  return checked;
}

constexpr const char* kDefaultCrosstab =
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

TEST(ZvxlScripts, DrillingARowAndAColumnOpensTheirChildrenInPlace) {
  const Outcome run = RunZvxl("drill A3\ndrill C1\nshow\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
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

TEST(ZvxlScripts, QueryFormulasShowTheSameValuesThroughTheWorksheetFunctions) {
  const Outcome run = RunZvxl("properties 0x80\nupdate\nshow\nshow formulas\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_THAT(run.out, ::testing::StartsWith(kDefaultCrosstab));
  const std::string formulas = run.out.substr(std::string(kDefaultCrosstab).size());
  EXPECT_EQ(std::count(formulas.begin(), formulas.end(), '\n'), 5);
  int queries = 0;
  for (std::size_t at = 0;
       (at = formulas.find("=ZVQuery(GetWB(), \"" + kCube, at)) != std::string::npos; ++at)
    ++queries;
  EXPECT_EQ(queries, 12);
}

TEST(ZvxlScripts, ASavedWorkbookOpensAgainWithItsReport) {
  const std::string book = win::HomeFolder() + "/report.zvw";
  const Outcome run = RunZvxl("drill A3\nsave \"" + book + "\"\nload \"" + book + "\"\nshow\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_THAT(run.out,
              ::testing::StartsWith("   A        B             C        D       E\n"
                                    "1           All products  Camping  Hiking  Winter\n"
                                    "2  Time        1751312.5   602200  794100  355012.5\n"
                                    "3  2023         916087.5   323200  405800  187087.5\n"
                                    "4  Q1 2023      224237.5    79125  100025   45087.5\n"));
  EXPECT_EQ(ExpectFactSums(run.out), 28);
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

TEST(ZvxlScripts, AFailingCommandEndsTheScriptWithItsLine) {
  const Outcome run = RunZvxl("show\nopen \"/no/such/cube.mdc\"\nshow\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, kDefaultCrosstab);
  EXPECT_THAT(run.err,
              ::testing::EndsWith("error: line 2: could not open the cube /no/such/cube.mdc\n"));
}

TEST(ZvxlScripts, AttachingACubeThatIsNotOpenIsAnError) {
  const Outcome run = RunZvxl("sheet Two\nattach \"/no/such/cube.mdc\"\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_THAT(run.err, ::testing::EndsWith("error: line 2: no cube /no/such/cube.mdc is open for "
                                           "this workbook (use: open CUBE)\n"));
}

TEST(ZvxlScripts, AFailingSaveIsAnErrorAndTheShellLives) {
  const Outcome run = RunZvxl("save \"\"\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_THAT(run.err, ::testing::EndsWith("error: line 1: no file name was given\n"));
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
  EXPECT_THAT(run.err, ::testing::Not(::testing::HasSubstr("message box")));
  EXPECT_THAT(run.err,
              ::testing::EndsWith("error: line 1: could not open the cube /no/such/cube.mdc\n"));
}

TEST(ZvxlScripts, AWindowLineThatFailsOrFindsNoWindowEndsTheScriptWithItsLine) {
  const struct {
    const char* script;
    const char* error;
  } cases[] = {
      {"open \"/no/such/cube.mdc\"\n> yes\nshow\n", "error: line 2: no button 6\n"},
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

}  // namespace
