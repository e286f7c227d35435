// Loading the facts: the fact table read by ranges on several threads, and the column image that
// replaces it on the next open. Every way gives the same answers, and a fault in the table is
// named by the same row whatever the threads.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "cell_fixture.h"
#include "win/interrupt.h"
#include "win/status_line.h"
#include "zvds/crc32.h"
#include "zvds/cube_loader.h"
#include "zvds/cube_opening.h"
#include "zvds/fact_image.h"
#include "zvds/worker_pool.h"
#include "zvds/zvds_testing.h"

namespace {

using namespace zvds_test;
using zvds::FactImageKey;
namespace fs = std::filesystem;

std::string ImageOf(const std::string& cube) { return zvds::FactImagePath(fs::canonical(cube)); }

// Cells that pair categories of every two dimensions (at most `per_dimension` of each), with
// every measure, so that a row whose leaves or values went astray changes some answer.
std::vector<std::vector<std::uint32_t>> EveryCell(const std::string& cube,
                                                  std::size_t per_dimension = 40) {
  zvds::CubeModel model;
  std::string explanation;
  EXPECT_EQ(zvds::LoadCubeFile(cube, model, explanation), ZVDS_OK) << explanation;
  std::vector<std::vector<std::uint32_t>> categories(model.dimensions.size());
  std::vector<std::uint32_t> measures;
  for (const zvds::Category& category : model.categories) {
    if (category.dimension == model.measures_dimension)
      measures.push_back(category.id);
    else if (categories[category.dimension].size() < per_dimension)
      categories[category.dimension].push_back(category.id);
  }
  std::vector<std::vector<std::uint32_t>> cells;
  for (std::size_t a = 0; a < categories.size(); ++a)
    for (std::size_t b = a + 1; b < categories.size(); ++b)
      for (std::uint32_t first : categories[a])
        for (std::uint32_t second : categories[b])
          for (std::uint32_t measure : measures) cells.push_back({first, second, measure});
  if (cells.empty())
    for (std::uint32_t measure : measures) cells.push_back({measure});
  return cells;
}

// The answers of an open, and whether its facts came from the image.
struct Answers {
  std::vector<ZVDS_RESULT> records;
  bool mapped = false;
  std::string explanation;
};

Answers Open(const std::string& cube, const std::vector<std::vector<std::uint32_t>>& cells) {
  Session session;
  OpenCube open(session, cube);
  Answers answers;
  answers.mapped = zvds::testing::LastOpenMappedFactImage();
  if (open.connection == 0) {
    answers.explanation = Explanation(0);
    return answers;
  }
  answers.records = XQuery(open.connection, {}, cells);
  return answers;
}

// The same open with the image removed first, so that the fact table is read.
Answers OpenFromTable(const std::string& cube,
                      const std::vector<std::vector<std::uint32_t>>& cells) {
  fs::remove(ImageOf(cube));
  return Open(cube, cells);
}

std::string ReadAll(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

bool Same(const std::vector<ZVDS_RESULT>& a, const std::vector<ZVDS_RESULT>& b) {
  return a.size() == b.size() &&
         std::memcmp(a.data(), b.data(), a.size() * sizeof(ZVDS_RESULT)) == 0;
}

class FactLoad : public ::testing::Test {
protected:
  void TearDown() override {
    zvds::testing::SetScanThreads(zvds::ConfiguredThreads());
    zvds::testing::ShowProgressAfter(std::chrono::milliseconds(500));
    zvds::testing::ResetFaults();
    zvds::testing::WhenLookingAgainAfterAFailedRead({});
    ::unsetenv("ZVDS_CACHE_MB");
  }

  // A copy of the sales cube with many facts (made once), changed by `sql` when given.
  static std::string ManyFacts(const std::string& name, const std::string& sql = "") {
    static const std::string many = [] {
      const std::string cube = CopyOfSample("sales.mdc", "many-facts.mdc");
      RunSql(cube, ManyFactsSql());
      return cube;
    }();
    const std::string cube = fs::path(many).replace_filename(name);
    fs::copy_file(many, cube, fs::copy_options::overwrite_existing);
    if (!sql.empty()) RunSql(cube, sql);
    return cube;
  }
};

TEST_F(FactLoad, SameAnswersWhateverTheThreadsAndTheShapeOfTheTable) {
  const std::string plain = ManyFacts("plain.mdc");
  const auto cells = EveryCell(plain, 6);
  zvds::testing::SetScanThreads(1);
  const Answers reference = OpenFromTable(plain, cells);
  ASSERT_FALSE(reference.records.empty()) << reference.explanation;
  const struct {
    const char* name;
    const char* sql;
  } shapes[] = {
      {"plain.mdc", ""},
      // A column of the cube's own hides the row ID's first name.
      {"rowid-column.mdc",
       "ALTER TABLE fact ADD COLUMN rowid INTEGER; UPDATE fact SET rowid = -_rowid_;"},
      {"without-rowid.mdc",
       "CREATE TABLE keyed (n INTEGER PRIMARY KEY, time_id INTEGER, product_id INTEGER, region_id "
       "INTEGER, channel_id INTEGER, revenue_cents INTEGER, cost_cents INTEGER, units INTEGER, "
       "discount REAL) WITHOUT ROWID; INSERT INTO keyed SELECT rowid, * FROM fact; DROP TABLE fact;"
       " ALTER TABLE keyed RENAME TO fact; VACUUM;"},
      // Row IDs spread wider than a cube's rows may be: counted, then read as one range.
      {"far-apart.mdc", "UPDATE fact SET rowid = rowid + 1000000000000 WHERE rowid > 90000;"},
  };
  zvds::testing::SetScanThreads(8);
  for (const auto& shape : shapes) {
    SCOPED_TRACE(shape.name);
    const Answers answers = OpenFromTable(ManyFacts(shape.name, shape.sql), cells);
    EXPECT_FALSE(answers.mapped);
    EXPECT_TRUE(Same(answers.records, reference.records)) << answers.explanation;
  }
}

// The ordinals are written into the image while the table is read; when a write fails the load
// takes back those written and answers alike, and leaves no image nor temporary.
TEST_F(FactLoad, AFailedWriteIntoTheImageLosesNoFact) {
  const std::string cube = ManyFacts("refused.mdc");
  const auto cells = EveryCell(cube, 6);
  zvds::testing::SetScanThreads(8);
  const Answers reference = OpenFromTable(cube, cells);
  ASSERT_FALSE(reference.records.empty()) << reference.explanation;
  const fs::path folder = fs::path(ImageOf(cube)).parent_path();
  for (std::size_t writes : {0, 1, 9}) {
    SCOPED_TRACE(writes);
    zvds::testing::RefuseImageWritesAfter(writes);
    const Answers answers = OpenFromTable(cube, cells);
    zvds::testing::ResetFaults();
    EXPECT_TRUE(Same(answers.records, reference.records)) << answers.explanation;
    EXPECT_FALSE(fs::exists(ImageOf(cube)));
    for (const auto& entry : fs::directory_iterator(folder))
      EXPECT_EQ(entry.path().extension(), ".zvfi") << entry.path();  // no temporary
  }
  EXPECT_FALSE(Open(cube, cells).mapped);  // written now
  EXPECT_TRUE(Open(cube, cells).mapped);
}

// An image the file system will not let grow to its size (a file-size limit, here half of it:
// room for the ordinals, which come first, not for the values) is not kept, and the load takes
// the ordinals already written from it.
TEST_F(FactLoad, AnImageThatCannotGrowLosesNoFact) {
  const std::string cube = ManyFacts("limited.mdc");
  const auto cells = EveryCell(cube, 6);
  const Answers reference = OpenFromTable(cube, cells);
  ASSERT_FALSE(reference.records.empty()) << reference.explanation;
  const rlim_t half = fs::file_size(ImageOf(cube)) / 2;
  rlimit former{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &former), 0);
  const rlimit limit{half, former.rlim_max};
  const auto on_limit = std::signal(SIGXFSZ, SIG_IGN);  // the write fails instead (EFBIG)
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
  const Answers answers = OpenFromTable(cube, cells);
  ::setrlimit(RLIMIT_FSIZE, &former);
  std::signal(SIGXFSZ, on_limit);
  EXPECT_TRUE(Same(answers.records, reference.records)) << answers.explanation;
  EXPECT_FALSE(fs::exists(ImageOf(cube)));
  for (const auto& entry : fs::directory_iterator(fs::path(ImageOf(cube)).parent_path()))
    EXPECT_EQ(entry.path().extension(), ".zvfi") << entry.path();  // no temporary
}

TEST_F(FactLoad, AFaultIsNamedByItsRowWhateverTheThreads) {
  // Each fault is put into a late row and into a later one: the first in the table's order is
  // named, counted among the rows left after the deletions.
  const struct {
    const char* change;
    const char* words;
  } faults[] = {
      {"product_id = 101", "does not name a leaf category of dimension PROD"},
      {"revenue_cents = 5000000000", "holds a value too large for a 32-bit measure"},
      {"discount = 9e999", "holds a value that is not a finite number"},
      {"discount = 'a lot'",
       "holds text (\"a lot\") in its column discount, where a number or nothing belongs"},
  };
  int number = 0;
  for (const auto& fault : faults) {
    SCOPED_TRACE(fault.change);
    const std::string cube = ManyFacts(
        "fault-" + std::to_string(++number) + ".mdc",
        std::string("UPDATE fact SET ") + fault.change + " WHERE rowid IN (150001, 160001);");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(cube.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* count = nullptr;
    sqlite3_prepare_v2(db, "SELECT count(*) FROM fact WHERE rowid <= 150001", -1, &count, nullptr);
    ASSERT_EQ(sqlite3_step(count), SQLITE_ROW);
    const std::string row = "Fact row " + std::to_string(sqlite3_column_int64(count, 0)) + " ";
    sqlite3_finalize(count);
    sqlite3_close(db);
    std::string first;
    for (std::size_t threads : {1, 8}) {
      zvds::testing::SetScanThreads(threads);
      const Answers answers = Open(cube, {});
      EXPECT_TRUE(answers.records.empty());
      EXPECT_NE(answers.explanation.find(fault.words), std::string::npos) << answers.explanation;
      if (first.empty()) first = answers.explanation;
      EXPECT_EQ(answers.explanation, first);
    }
    EXPECT_NE(first.find(row), std::string::npos) << first << " (expected " << row << ")";
    EXPECT_FALSE(fs::exists(ImageOf(cube)));
  }
}

TEST_F(FactLoad, TheImageAnswersAsTheTableOnEverySampleCube) {
  for (const char* sample : {"sales.mdc", "sales-europe.cub", "wide.mdc", "staff.mdc", "checks.mdc",
                             "currencies.mdc", "one-dimension.mdc"}) {
    SCOPED_TRACE(sample);
    const std::string cube = CopyOfSample(sample, sample);
    const auto cells = EveryCell(cube, 10);
    const Answers table = OpenFromTable(cube, cells);
    ASSERT_FALSE(table.mapped);
    struct stat image {};
    ASSERT_EQ(::lstat(ImageOf(cube).c_str(), &image), 0);
    EXPECT_TRUE(S_ISREG(image.st_mode));
    EXPECT_EQ(image.st_mode & 0777, 0600u);
    const Answers mapped = Open(cube, cells);
    EXPECT_TRUE(mapped.mapped);
    EXPECT_TRUE(Same(mapped.records, table.records));
  }
}

TEST_F(FactLoad, AnImageThatDoesNotMatchIsIgnoredAndRebuilt) {
  const std::string other = CopyOfSample("sales-europe.cub", "other.cub");
  Open(other, {});
  const std::string outside = std::string(std::getenv("ZVXL_HOME")) + "/outside.zvfi";
  const struct {
    const char* name;
    void (*spoil)(const std::string& cube, const std::string& image, const std::string& other,
                  const std::string& outside);
  } cases[] = {
      {"damaged",
       [](const std::string&, const std::string& image, const std::string&, const std::string&) {
         std::fstream file(image, std::ios::in | std::ios::out | std::ios::binary);
         file.seekp(4096 + 10);  // a leaf ordinal of the first row
         file.put('\x7F');
       }},
      {"truncated", [](const std::string&, const std::string& image, const std::string&,
                       const std::string&) { fs::resize_file(image, fs::file_size(image) / 2); }},
      {"foreign",
       [](const std::string&, const std::string& image, const std::string& other,
          const std::string&) {
         fs::copy_file(ImageOf(other), image, fs::copy_options::overwrite_existing);
       }},
      {"stale",
       [](const std::string& cube, const std::string&, const std::string&, const std::string&) {
         RunSql(cube, "UPDATE fact SET revenue_cents = revenue_cents + 1 WHERE rowid = 7;");
       }},
      // The same size and modification time, another stamp.
      {"restamped",
       [](const std::string& cube, const std::string&, const std::string&, const std::string&) {
         RunSqlKeepingTime(cube, "UPDATE cube SET stamp = stamp + 1;");
       }},
      // The same size, modification time, inode and stamp: only SQLite's change counter tells.
      {"rewritten in place",
       [](const std::string& cube, const std::string&, const std::string&, const std::string&) {
         RunSqlKeepingTime(cube, "UPDATE fact SET revenue_cents = -revenue_cents;");
       }},
      // The image of the same cube with fewer facts, its header given this cube's key and its
      // checksum made again: sound in every byte, but not the table's.
      {"recounted",
       [](const std::string& cube, const std::string& image, const std::string&,
          const std::string&) {
         const std::string fewer = fs::path(cube).replace_extension(".mdx");
         fs::copy_file(cube, fewer, fs::copy_options::overwrite_existing);
         RunSql(fewer, "DELETE FROM fact WHERE rowid > 2000;");
         Open(fewer, {});
         std::string bytes = ReadAll(ImageOf(fewer));
         FactImageKey key;
         ASSERT_TRUE(zvds::FactImageKeyOf(cube, key));
         std::memcpy(&bytes[16], &key.size, 8);
         std::memcpy(&bytes[24], &key.modified_seconds, 8);
         std::memcpy(&bytes[32], &key.modified_nanoseconds, 4);
         std::memcpy(&bytes[40], &key.device, 8);
         std::memcpy(&bytes[48], &key.inode, 8);
         std::memcpy(&bytes[100], &key.change_counter, 4);
         ASSERT_EQ(key.path.size(), fs::canonical(fewer).string().size());
         std::memcpy(&bytes[128], key.path.data(), key.path.size());
         std::uint32_t header = 0, crc = 0;
         std::memcpy(&header, &bytes[12], 4);
         std::memcpy(&bytes[80], &crc, 4);
         crc = zvds::Crc32(bytes.data(), header);
         std::memcpy(&bytes[80], &crc, 4);
         std::ofstream(image, std::ios::binary | std::ios::trunc) << bytes;
       }},
      // A link in the image's place is not followed, neither to read nor to write.
      {"link",
       [](const std::string&, const std::string& image, const std::string&,
          const std::string& outside) {
         fs::rename(image, outside);
         fs::create_symlink(outside, image);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string cube = CopyOfSample("sales.mdc", std::string(c.name) + ".mdc");
    const auto cells = EveryCell(cube, 4);
    ASSERT_FALSE(OpenFromTable(cube, cells).mapped);
    const std::string image = ImageOf(cube);
    c.spoil(cube, image, other, outside);
    const std::string kept = ReadAll(outside);
    const Answers spoilt = Open(cube, cells);
    EXPECT_FALSE(spoilt.mapped);
    EXPECT_TRUE(Same(spoilt.records, OpenFromTable(cube, cells).records));
    EXPECT_FALSE(fs::is_symlink(image));
    EXPECT_EQ(ReadAll(outside), kept);
    const Answers rebuilt = Open(cube, cells);
    EXPECT_TRUE(rebuilt.mapped);
    EXPECT_TRUE(Same(rebuilt.records, spoilt.records));
  }
}

// A cube without facts writes an image of no rows and maps it on the next open; every cell is
// missing either way.
TEST_F(FactLoad, ACubeWithoutFactsOpensFromTheTableAndFromItsImage) {
  const std::string cube = CopyOfSample("sales.mdc", "no-facts.mdc");
  RunSql(cube, "DELETE FROM fact;");
  const auto cells = EveryCell(cube, 4);
  const Answers table = OpenFromTable(cube, cells);
  const Answers mapped = Open(cube, cells);
  ASSERT_EQ(table.explanation, "");
  EXPECT_FALSE(table.mapped);
  EXPECT_TRUE(mapped.mapped);
  ASSERT_EQ(table.records.size(), cells.size());
  for (const ZVDS_RESULT& record : table.records) EXPECT_EQ(record.status, ZVDS_CELL_MISSING);
  EXPECT_TRUE(Same(mapped.records, table.records));
}

// Doubles are held as integers over a power of ten only where each one gives back its own bits,
// whichever ranges of the table the threads read; missing values alone keep presence bytes.
TEST_F(FactLoad, DoublesAreHeldNarrowOnlyWhereEveryOneComesBackExactly) {
  const struct {
    const char* name;
    const char* sql;
    int decimals;  // -1: held as doubles
    bool missing;
  } cases[] = {
      {"cents", "UPDATE fact SET discount = rowid * 7919 % 100000 / 100.0;", 2, false},
      // A later range needs more places than the first ones: theirs are scaled up.
      {"places-grow",
       "UPDATE fact SET discount = CASE WHEN rowid > 150000 THEN rowid / 1000.0 ELSE rowid END;", 3,
       false},
      {"missing", "UPDATE fact SET discount = CASE WHEN rowid % 1000 = 3 THEN NULL ELSE 0.5 END;",
       1, true},
      {"no-decimal",
       "UPDATE fact SET discount = rowid / 100.0; "
       "UPDATE fact SET discount = 0.1 + 0.2 WHERE rowid = 160001;",
       -1, false},
      {"too-large", "UPDATE fact SET discount = 3e9 WHERE rowid = 160001;", -1, false},
      // Places grow within a range, and from one range to the next (the first range ends
      // between rows 17000 and 18000): either way 2e9 cannot follow.
      {"scaled-past-32-bits-in-a-range",
       "UPDATE fact SET discount = CASE WHEN rowid < 1000 THEN 2000000000 ELSE rowid / 1000.0 "
       "END;",
       -1, false},
      {"scaled-past-32-bits-across-ranges",
       "UPDATE fact SET discount = CASE WHEN rowid <= 17000 THEN 2000000000 WHEN rowid <= 18000 "
       "THEN 0 ELSE rowid / 1000.0 END;",
       -1, false},
      {"as-generated", "", -1, false},
  };
  zvds::WorkerPool workers(8);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string cube = ManyFacts(std::string(c.name) + ".mdc", c.sql);
    zvds::CubeModel model;
    std::string explanation;
    zvds::FactLoading loading;
    loading.workers = &workers;
    ASSERT_EQ(zvds::LoadCubeFile(cube, model, explanation, loading), ZVDS_OK) << explanation;
    const zvds::FactColumn& discount = model.facts.columns.back();
    EXPECT_EQ(discount.doubles.empty(), c.decimals >= 0);
    if (c.decimals >= 0) {
      EXPECT_EQ(discount.decimals, c.decimals);
    }
    EXPECT_EQ(discount.present.empty(), !c.missing);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(cube.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* rows = nullptr;
    sqlite3_prepare_v2(db, "SELECT discount FROM fact ORDER BY rowid", -1, &rows, nullptr);
    std::size_t row = 0, wrong = 0;
    for (; sqlite3_step(rows) == SQLITE_ROW; ++row) {
      const bool present = sqlite3_column_type(rows, 0) != SQLITE_NULL;
      wrong += discount.Present(row) != present ||
               (present && std::bit_cast<std::uint64_t>(discount.Real(row)) !=
                               std::bit_cast<std::uint64_t>(sqlite3_column_double(rows, 0)));
    }
    sqlite3_finalize(rows);
    sqlite3_close(db);
    EXPECT_EQ(row, model.facts.rows);
    EXPECT_EQ(wrong, 0u);
  }
}

// Leaf ordinals take the fewest bytes that hold the largest: the last leaf of each width and the
// first of the next are summed alike from the table and from the image.
TEST_F(FactLoad, LeafOrdinalsAtTheEdgeOfEachWidth) {
  const struct {
    std::uint32_t leaves;
    int width;
  } cases[] = {{256, 1}, {257, 2}, {65536, 2}, {65537, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.leaves);
    const std::string cube =
        CopyOfSample("sales.mdc", "leaves-" + std::to_string(c.leaves) + ".mdc");
    zvds::CubeModel before;
    std::string explanation;
    ASSERT_EQ(zvds::LoadCubeFile(cube, before, explanation), ZVDS_OK) << explanation;
    const std::uint32_t region = 2;  // REG's index
    const std::uint32_t added =
        c.leaves - static_cast<std::uint32_t>(before.dimensions[region].leaves.size());
    const std::uint32_t last = 1000000 + added - 1;  // the largest ID: the last ordinal
    RunSql(cube, "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                     std::to_string(added - 1) +
                     ") INSERT INTO category (id, dimension_id, parent_id, level_id, code, label) "
                     "SELECT 1000000 + i, 3, 302, 32, 'N' || i, 'N' || i FROM n;"
                     "UPDATE fact SET region_id = " +
                     std::to_string(last) + " WHERE rowid % 5 = 0;");
    zvds::CubeModel model;
    ASSERT_EQ(zvds::LoadCubeFile(cube, model, explanation), ZVDS_OK) << explanation;
    EXPECT_EQ(model.facts.coordinates[region].width(), c.width);
    const SqlSum expected = SumBySql(cube, "revenue_cents", {{"region_id", last}});
    const std::vector<std::vector<std::uint32_t>> cells{{last, 501}, {302, 501}};
    const Answers table = OpenFromTable(cube, cells);
    ASSERT_EQ(table.records.size(), 2u) << table.explanation;
    EXPECT_DOUBLE_EQ(ValueOf(table.records[0]), expected.sum / 100.0);
    const Answers mapped = Open(cube, cells);
    EXPECT_TRUE(mapped.mapped);
    EXPECT_TRUE(Same(mapped.records, table.records));
  }
}

TEST_F(FactLoad, ALongLoadShowsItsProgressOnTheStatusLine) {
  const std::string cube = ManyFacts("progress.mdc");
  zvds::testing::ShowProgressAfter(std::chrono::milliseconds(0));
  std::vector<std::string> shown;
  const auto previous =
      win::SetStatusSink([&](std::string_view text) { shown.emplace_back(text); });
  OpenFromTable(cube, {});
  Open(cube, {});  // from the image: nothing to show
  win::SetStatusSink(previous);
  ASSERT_GE(shown.size(), 4u);
  EXPECT_EQ(shown.front().rfind("Reading the facts of progress.mdc: ", 0), 0u) << shown.front();
  // The image is written after the facts are read, before the line is cleared.
  const auto read =
      std::find(shown.begin(), shown.end(), "Reading the facts of progress.mdc: 100%");
  ASSERT_NE(read, shown.end());
  EXPECT_EQ(read[1].rfind("Writing the column image of progress.mdc: ", 0), 0u) << read[1];
  EXPECT_EQ(shown[shown.size() - 2], "Writing the column image of progress.mdc: 100%");
  EXPECT_EQ(shown.back(), "");
  EXPECT_EQ(win::StatusLine(), "");
}

// Ctrl-C while the facts are read, or while their image is written (here as each phase first
// shows its progress), stops the open where the rest is untouched: it answers ZVDS_E_CANCELLED,
// leaves nothing in the cache folder, and the next open reads the whole cube again.
TEST_F(FactLoad, CtrlCStopsALoadAndLeavesNoImage) {
  const std::string cube = ManyFacts("interrupted.mdc");
  const auto cells = EveryCell(cube, 6);
  const Answers reference = OpenFromTable(cube, cells);
  ASSERT_FALSE(reference.records.empty()) << reference.explanation;
  const fs::path folder = fs::path(ImageOf(cube)).parent_path();
  zvds::testing::ShowProgressAfter(std::chrono::milliseconds(0));
  zvds::testing::SetScanThreads(1);  // the image's pieces in turn: the request comes between two
  for (const std::string phase : {"Reading the facts of ", "Writing the column image of "}) {
    SCOPED_TRACE(phase);
    fs::remove_all(folder);
    const auto previous = win::SetStatusSink([&](std::string_view text) {
      if (text.starts_with(phase)) win::RequestInterrupt();
    });
    const Answers stopped = Open(cube, cells);
    win::SetStatusSink(previous);
    EXPECT_TRUE(stopped.records.empty());
    EXPECT_EQ(zvdsGetError(0), ZVDS_E_CANCELLED);
    EXPECT_EQ(stopped.explanation, cube + ": " + zvds::kLoadInterrupted);
    EXPECT_TRUE(!fs::exists(folder) || fs::is_empty(folder));
    win::ClearInterrupt();
    const Answers whole = Open(cube, cells);
    EXPECT_FALSE(whole.mapped);
    EXPECT_TRUE(Same(whole.records, reference.records));
  }
}

// Writing an image clears the cache folder of what killed writers left and of the images of cube
// files that are gone, as each image's own header names them; nothing else is touched.
TEST_F(FactLoad, WritingAnImageClearsWhatIsLeftOfGoneWritersAndCubes) {
  const std::string kept_cube = CopyOfSample("sales.mdc", "kept.mdc");
  const std::string gone_cube = CopyOfSample("sales.mdc", "gone.mdc");
  Open(kept_cube, {});
  Open(gone_cube, {});
  const fs::path folder = fs::path(ImageOf(kept_cube)).parent_path();
  const std::string gone_image = ImageOf(gone_cube);
  fs::remove(gone_cube);
  auto make = [&](const std::string& name, bool old) {
    const fs::path path = folder / name;
    std::ofstream(path) << "partly written";
    if (old) fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(2));
    return path;
  };
  const fs::path old_temporary = make("facts-0123456789abcdef.zvfi.Ab12Cd", true);
  const fs::path new_temporary = make("facts-0123456789abcdef.zvfi.Xy34Zw", false);
  const fs::path other = make("facts-0123456789abcdef.zvfi.old", true);
  // A gone cube's image under a name not made from its path is not trusted to be its.
  const fs::path renamed = folder / "facts-0000000000000000.zvfi";
  fs::copy_file(gone_image, renamed);
  const fs::path link = folder / "facts-fedcba9876543210.zvfi.Qw56Er";
  fs::create_symlink(old_temporary, link);

  Open(CopyOfSample("sales.mdc", "new.mdc"), {});
  EXPECT_FALSE(fs::exists(old_temporary));
  EXPECT_FALSE(fs::exists(gone_image));
  EXPECT_TRUE(fs::exists(ImageOf(kept_cube)));
  EXPECT_TRUE(fs::exists(new_temporary));
  EXPECT_TRUE(fs::exists(other));
  EXPECT_TRUE(fs::exists(renamed));
  EXPECT_TRUE(fs::is_symlink(link));
}

// An image is as large as the facts it holds, however far apart their row IDs lie, and its
// columns moved together answer as the table does.
TEST_F(FactLoad, AnImageIsSizedByItsFactsNotByTheSpanOfTheirRowIds) {
  const struct {
    const char* name;
    const char* sql;
    std::uintmax_t most_bytes;  // of the image
  } shapes[] = {
      {"two-far-apart.mdc",
       "DELETE FROM fact WHERE rowid NOT IN (1, 2808); "
       "UPDATE fact SET rowid = 50000000 WHERE rowid = 2808;",
       8192},
      // Room for twice the rows, then moved together; and a few gaps, kept.
      {"every-other.mdc", "DELETE FROM fact WHERE rowid % 2 = 0;", 4096 + 1404 * 64},
      {"few-gaps.mdc", "DELETE FROM fact WHERE rowid % 17 = 5;", 4096 + 2808 * 64},
  };
  for (const auto& shape : shapes) {
    SCOPED_TRACE(shape.name);
    const std::string cube = CopyOfSample("sales.mdc", shape.name);
    RunSql(cube, shape.sql);
    const auto cells = EveryCell(cube, 10);
    const Answers table = OpenFromTable(cube, cells);
    ASSERT_FALSE(table.records.empty()) << table.explanation;
    ASSERT_TRUE(fs::exists(ImageOf(cube)));
    EXPECT_LE(fs::file_size(ImageOf(cube)), shape.most_bytes);
    const Answers mapped = Open(cube, cells);
    EXPECT_TRUE(mapped.mapped);
    EXPECT_TRUE(Same(mapped.records, table.records));
  }
}

// The cache folder's images stay within ZVDS_CACHE_MB: the least recently used ones (an image is
// used when it is read) make room for a new one, and one that alone exceeds the limit is not kept.
TEST_F(FactLoad, TheCacheFolderDropsTheLeastRecentlyUsedImagesAtItsLimit) {
  const fs::path folder = fs::path(ImageOf(CopyOfSample("sales.mdc", "cached-0.mdc"))).parent_path();
  for (const auto& entry : fs::directory_iterator(folder)) fs::remove(entry.path());
  auto cached = [&] {
    std::uintmax_t bytes = 0;
    for (const auto& entry : fs::directory_iterator(folder)) bytes += entry.file_size();
    return bytes;
  };
  constexpr std::uintmax_t kLimit = 1 << 20;
  ::setenv("ZVDS_CACHE_MB", "1", 1);
  // As many images as fit, used long ago, the first the longest.
  std::vector<std::string> cubes;
  for (std::uintmax_t image = 0; cached() + image <= kLimit;) {
    cubes.push_back(CopyOfSample("sales.mdc", "cached-" + std::to_string(cubes.size()) + ".mdc"));
    Open(cubes.back(), {});
    ASSERT_TRUE(fs::exists(ImageOf(cubes.back())));
    image = fs::file_size(ImageOf(cubes.back()));
    fs::last_write_time(ImageOf(cubes.back()), fs::file_time_type::clock::now() -
                                                   std::chrono::hours(100 - cubes.size()));
  }
  ASSERT_GE(cubes.size(), 3u);
  EXPECT_TRUE(Open(cubes[0], {}).mapped);
  const std::string added = CopyOfSample("sales.mdc", "added.mdc");
  Open(added, {});
  EXPECT_LE(cached(), kLimit);
  EXPECT_TRUE(fs::exists(ImageOf(added)));
  EXPECT_TRUE(fs::exists(ImageOf(cubes[0])));
  EXPECT_FALSE(fs::exists(ImageOf(cubes[1])));
  EXPECT_TRUE(fs::exists(ImageOf(cubes.back())));
  // Larger than the limit alone.
  const std::string many = ManyFacts("too-many-for-the-cache.mdc");
  const auto cells = EveryCell(many, 6);
  const Answers answers = Open(many, cells);
  EXPECT_FALSE(fs::exists(ImageOf(many)));
  ::unsetenv("ZVDS_CACHE_MB");
  EXPECT_TRUE(Same(answers.records, OpenFromTable(many, cells).records));
}

// A job that rebuilds a cube and renames it into place, again and again, while it is opened (two
// files taking turns, as hard links, so that the path also comes back to a file it named before):
// every open answers as one of the files or tells that the file kept changing, and the image kept
// for the path is that of the file it names.
TEST_F(FactLoad, ACubeRenamedIntoPlaceWhileItOpensIsReadAsOneFile) {
  const std::string files[] = {
      ManyFacts("first.mdc"),
      ManyFacts("second.mdc", "UPDATE fact SET units = units * 1000, revenue_cents = 7;")};
  const std::string cube = fs::path(files[0]).replace_filename("in-place.mdc");
  const auto put = [&](const std::string& file) {
    const std::string next = cube + ".next";
    std::error_code error;
    fs::remove(next, error);
    fs::create_hard_link(file, next, error);
    fs::rename(next, cube, error);
  };
  const auto cells = EveryCell(files[0], 4);
  zvds::testing::SetScanThreads(8);
  std::vector<Answers> alone;
  for (const std::string& file : files) {
    put(file);
    alone.push_back(OpenFromTable(cube, cells));
    ASSERT_FALSE(alone.back().records.empty()) << alone.back().explanation;
  }
  ASSERT_FALSE(Same(alone[0].records, alone[1].records));
  std::size_t mixed = 0, refused = 0;
  for (int round = 0; round < 3; ++round) {
    std::atomic<bool> stop{false};
    std::thread writer([&] {
      for (unsigned turn = 0; !stop; ++turn) {
        put(files[turn % 2]);
        std::this_thread::sleep_for(std::chrono::microseconds(turn * 7919 % 3000));
      }
    });
    for (int open = 0; open < 10; ++open) {
      const Answers answers = Open(cube, cells);
      if (answers.records.empty()) {
        ++refused;
        EXPECT_NE(answers.explanation.find(zvds::kChangedWhileRead), std::string::npos)
            << answers.explanation;
      } else {
        mixed +=
            !Same(answers.records, alone[0].records) && !Same(answers.records, alone[1].records);
      }
    }
    stop = true;
    writer.join();
    for (int file = 0; file < 2; ++file) {
      put(files[file]);
      for (int again = 0; again < 2; ++again) {
        const Answers answers = Open(cube, cells);
        EXPECT_TRUE(Same(answers.records, alone[file].records))
            << "round " << round << ", file " << file << (answers.mapped ? ", from the image" : "");
      }
    }
  }
  EXPECT_EQ(mixed, 0u) << "of 30 opens (" << refused << " told that the file kept changing)";
}

// A writer in place empties the cube file and then writes it anew (the file keeps its inode): an
// open that meets it empty or written in part, while the writer seems to rest, looks again a
// moment later and reads the file written whole, rather than tell a damaged cube; a file that
// stays cut is told as such.
TEST_F(FactLoad, ACubeOverwrittenInPlaceWhileItOpensIsReadAgainOnceWritten) {
  const std::string next = CopyOfSample("sales.mdc", "next.mdc");
  RunSql(next, "UPDATE fact SET units = units * 1000;");
  const std::string bytes = ReadAll(next);
  const auto cells = EveryCell(next, 4);
  const Answers written = OpenFromTable(next, cells);
  ASSERT_FALSE(written.records.empty()) << written.explanation;
  const std::string cube = CopyOfSample("sales.mdc", "in-place.mdc");
  const auto write_in_place = [&](std::size_t size) {
    std::ofstream(cube, std::ios::binary | std::ios::trunc) << bytes.substr(0, size);
  };
  // Empty, shorter than a header, its first page alone, half of it.
  for (const std::size_t found :
       {std::size_t{0}, std::size_t{100}, std::size_t{4096}, bytes.size() / 2}) {
    SCOPED_TRACE(found);
    write_in_place(found);
    int looks = 0;
    zvds::testing::WhenLookingAgainAfterAFailedRead([&] {
      if (looks++ == 0) write_in_place(bytes.size());
    });
    const Answers answers = Open(cube, cells);
    EXPECT_EQ(looks, 1);
    EXPECT_TRUE(Same(answers.records, written.records)) << answers.explanation;
  }
  zvds::testing::WhenLookingAgainAfterAFailedRead({});
  write_in_place(bytes.size() / 2);
  const Answers cut = Open(cube, cells);
  EXPECT_TRUE(cut.records.empty());
  EXPECT_NE(cut.explanation.find("The cube file is cut short"), std::string::npos)
      << cut.explanation;
}

}  // namespace
