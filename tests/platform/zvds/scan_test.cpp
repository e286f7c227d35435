// The fact scan over many chunks: answers that do not depend on the number of threads, and that
// still equal the sums SQL computes over the cube file.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "cell_fixture.h"
#include "zvds/worker_pool.h"
#include "zvds/zvds_testing.h"

namespace {

using namespace zvds_test;

constexpr std::uint32_t kTime = 100, k2023 = 101, k2024Q1 = 107, kJan2023 = 111, kAllMonths = 135;
constexpr std::uint32_t kProducts = 200, kCamping = 201, kTents = 204, kRidgeTent = 210;
constexpr std::uint32_t kEurope = 301, kNorway = 303, kUS = 306;
constexpr std::uint32_t kRetail = 401, kOnline = 402;
constexpr std::uint32_t kRevenue = 501, kUnits = 503, kMargin = 504, kMarginPct = 505,
                        kDiscount = 506;

// The sales cube with many facts (ManyFactsSql).
class ManyFacts : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    path_ = CopyOfSample("sales.mdc", "many-facts.mdc");
    RunSql(path_, ManyFactsSql());
  }
  void TearDown() override {
    zvds::testing::SetScanThreads(zvds::ConfiguredThreads());
    zvds::testing::SumSparselyAbove(0);
  }

  // The cells (every place with every measure unless given), answered with the given number of
  // threads.
  std::vector<ZVDS_RESULT> Answer(std::size_t threads,
                                  const std::vector<std::vector<std::uint32_t>>& cells = Cells()) {
    zvds::testing::SetScanThreads(threads);
    Session session;
    OpenCube cube(session, path_);
    EXPECT_NE(cube.connection, 0) << Explanation(0);
    return XQuery(cube.connection, {}, cells);
  }
  static std::vector<std::vector<std::uint32_t>> Places() {
    return {{kTime, kProducts},
            {k2023, kCamping, kEurope},
            {k2024Q1, kTents, kOnline},
            {kAllMonths, kUS},
            {kJan2023, kRidgeTent, kNorway, kRetail},
            {k2023, kTents, kUS},
            {kJan2023, kCamping}};
  }
  static std::vector<std::vector<std::uint32_t>> Cells() {
    std::vector<std::vector<std::uint32_t>> cells;
    for (const auto& place : Places())
      for (std::uint32_t measure : {kRevenue, kUnits, kMargin, kMarginPct, kDiscount}) {
        cells.push_back(place);
        cells.back().push_back(measure);
      }
    return cells;
  }
  // Copies of Cells(), enough for the threads to build and answer them in ranges; now and then
  // one names a category the cube does not have. Before them, each month alone and under both
  // its paths, enough slots for the threads to work out their leaves in ranges.
  static std::vector<std::vector<std::uint32_t>> ManyCells() {
    std::vector<std::vector<std::uint32_t>> cells;
    for (std::uint32_t month = kJan2023; month < kAllMonths; ++month) {
      cells.push_back({month, kRevenue});
      cells.push_back({month, kAllMonths, k2023, kUnits});
    }
    for (std::size_t copy = 0; copy < kCopies; ++copy)
      for (auto cell : Cells()) {
        if (cells.size() % 97 == 5) cell.push_back(kUnknown);
        cells.push_back(cell);
      }
    return cells;
  }
  static constexpr std::size_t kCopies = 60;
  static constexpr std::uint32_t kUnknown = 4242;

  static std::string path_;
};

std::string ManyFacts::path_;

TEST_F(ManyFacts, AnswersAreTheSameWhateverTheThreads) {
  const auto cells = ManyCells();
  const auto one = Answer(1, cells);
  for (std::size_t threads : {2, 3, 8}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    const auto many = Answer(threads, cells);
    ASSERT_EQ(many.size(), one.size());
    for (std::size_t i = 0; i < one.size(); ++i)
      EXPECT_EQ(std::memcmp(&many[i], &one[i], sizeof(ZVDS_RESULT)), 0) << "cell " << i;
  }
  // Each copy of a cell is answered as when asked with fewer, in its own place.
  const auto few = Answer(1);
  const std::size_t first_copy = cells.size() - few.size() * kCopies;
  for (std::size_t i = first_copy; i < cells.size(); ++i) {
    if (cells[i].back() == kUnknown)
      EXPECT_EQ(one[i].status, ZVDS_CELL_MISSING) << "cell " << i;
    else
      EXPECT_EQ(std::memcmp(&one[i], &few[(i - first_copy) % few.size()], sizeof(ZVDS_RESULT)), 0)
          << "cell " << i;
  }
}

// Sums kept only for the combinations the cells ask for equal those kept for every combination,
// bit for bit: rows of leaves in several slots (a year and its months) add into each.
TEST_F(ManyFacts, SparseSumsEqualDenseSums) {
  const auto dense = Answer(3);
  zvds::testing::SumSparselyAbove(1);
  const auto sparse = Answer(3);
  ASSERT_EQ(sparse.size(), dense.size());
  for (std::size_t i = 0; i < dense.size(); ++i)
    EXPECT_EQ(std::memcmp(&sparse[i], &dense[i], sizeof(ZVDS_RESULT)), 0) << "cell " << i;
}

TEST_F(ManyFacts, ChunkedSumsEqualTheSumsOfSql) {
  const auto results = Answer(4);
  const std::vector<std::pair<std::string, std::uint32_t>> columns = {
      {"time_id", 1}, {"product_id", 2}, {"region_id", 3}, {"channel_id", 4}};
  const auto places = Places();
  for (std::size_t p = 0; p < places.size(); ++p) {
    SCOPED_TRACE("place " + std::to_string(p));
    std::vector<std::pair<std::string, std::uint32_t>> where;
    for (std::uint32_t id : places[p]) where.emplace_back(columns[id / 100 - 1].first, id);
    const ZVDS_RESULT& revenue = results[p * 5];
    const SqlSum revenue_sql = SumBySql(path_, "revenue_cents", where);
    if (revenue_sql.sum > INT32_MAX) {
      EXPECT_EQ(revenue.status, ZVDS_CELL_OVERFLOW);
    } else {
      ASSERT_EQ(revenue.status, ZVDS_CELL_VALUE);
      EXPECT_EQ(Int32Of(revenue), revenue_sql.sum);
    }
    ASSERT_EQ(results[p * 5 + 1].status, ZVDS_CELL_VALUE);
    EXPECT_EQ(DoubleOf(results[p * 5 + 1]), SumBySql(path_, "units", where).sum);
    ASSERT_EQ(results[p * 5 + 4].status, ZVDS_CELL_VALUE);
    const double discount = SumBySql(path_, "discount", where).total;
    EXPECT_NEAR(DoubleOf(results[p * 5 + 4]), discount, 1e-9 * discount);
  }
}

// Sums of doubles tell a cell whose rows add up to zero from one without rows, whether the
// discounts are held as cents or, once one has more digits, as doubles.
TEST(DoubleSums, ZeroIsAValueAndNoRowsAreMissing) {
  for (const char* digits : {"", "UPDATE fact SET discount = 0.123456789 WHERE rowid = 1;"}) {
    SCOPED_TRACE(*digits ? "doubles" : "cents");
    const std::string path = CopyOfSample("sales.mdc", "double-zeros.mdc");
    // January: zeros and negative zeros; February: 2.5, -2.5 and zeros; March: no rows.
    RunSql(path, std::string(digits) +
                     "UPDATE fact SET discount = 0.0 WHERE time_id = 111 AND channel_id = 401;"
                     "UPDATE fact SET discount = -0.0 WHERE time_id = 111 AND channel_id = 402;"
                     "UPDATE fact SET discount ="
                     " CASE channel_id WHEN 401 THEN 2.5 WHEN 402 THEN -2.5 ELSE 0 END"
                     " WHERE time_id = 112 AND region_id = 303 AND product_id = 210;"
                     "DELETE FROM fact WHERE time_id = 113 AND product_id = 210;");
    Session session;
    OpenCube cube(session, path);
    ASSERT_NE(cube.connection, 0) << Explanation(0);
    const auto results = XQuery(cube.connection, {},
                                {{kJan2023, kRetail, kDiscount},
                                 {kJan2023, kOnline, kDiscount},
                                 {kJan2023 + 1, kRidgeTent, kNorway, kDiscount},
                                 {kJan2023 + 2, kRidgeTent, kDiscount}});
    for (std::size_t i = 0; i < 3; ++i) {
      ASSERT_EQ(results[i].status, ZVDS_CELL_VALUE) << "cell " << i;
      EXPECT_EQ(DoubleOf(results[i]), 0.0) << "cell " << i;
    }
    EXPECT_EQ(results[3].status, ZVDS_CELL_MISSING);
  }
}

// The sales cube with 4096 more tents, each with facts in rows far apart (several chunks), units
// missing now and then and discounts whose sums depend on their order.
std::string ManyLeavesCube() {
  const std::string path = CopyOfSample("sales.mdc", "many-leaves.mdc");
  RunSql(path,
         "BEGIN;"
         "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 4095)"
         " INSERT INTO category (id, dimension_id, parent_id, position, level_id, code, label)"
         " SELECT 100000 + i, 2, 204, 10 + i, 23, 'X' || i, 'Extra ' || i FROM n;"
         "WITH RECURSIVE r(k) AS (SELECT 0 UNION ALL SELECT k + 1 FROM r WHERE k < 23)"
         " INSERT INTO fact (time_id, product_id, region_id, channel_id, revenue_cents,"
         " cost_cents, units, discount)"
         " SELECT f.time_id, 100000 + (f.rowid * 7 + k * 13) % 4096, f.region_id, f.channel_id,"
         " f.revenue_cents, f.cost_cents,"
         " CASE WHEN (f.rowid + k) % 11 = 0 THEN NULL ELSE f.units END,"
         " f.discount * (1 + (f.rowid + k) % 13) / 7.0 FROM r, fact f ORDER BY k, f.rowid;"
         "COMMIT;");
  return path;
}

// Cells of a few leaves of a big dimension read those leaves' rows alone; among a cell for every
// leaf they are found by a test of every row. Both give every cell the same bit for bit.
TEST(FewLeaves, AnswerAsAmongEveryLeaf) {
  constexpr std::uint32_t kExtra = 100000;
  std::vector<std::vector<std::uint32_t>> page;  // a page of rows by the channels' columns
  for (std::uint32_t leaf = kExtra + 100; leaf < kExtra + 124; ++leaf)
    for (std::uint32_t channel : {kRetail, kOnline}) page.push_back({leaf, channel, kDiscount});
  const std::vector<std::vector<std::vector<std::uint32_t>>> cases = {
      // One leaf, each kind of measure and a calculated one.
      {{kExtra + 7, kRevenue},
       {kExtra + 7, kUnits},
       {kExtra + 7, kDiscount},
       {kExtra + 7, kMarginPct}},
      page,
      // Leaves under other filters, an item beside them, and a leaf and an item at once (no row).
      {{k2023, kExtra + 200, kEurope, kDiscount},
       {kJan2023, kExtra + 201, kUnits},
       {kRidgeTent, kUS, kDiscount},
       {kExtra + 300, kRidgeTent, kRevenue}},
  };
  std::vector<std::vector<std::uint32_t>> every_leaf;
  for (std::uint32_t leaf = kExtra; leaf < kExtra + 4096; ++leaf)
    every_leaf.push_back({leaf, kDiscount});
  const std::string path = ManyLeavesCube();
  Session session;
  OpenCube cube(session, path);
  ASSERT_NE(cube.connection, 0) << Explanation(0);
  for (std::size_t c = 0; c < cases.size(); ++c) {
    SCOPED_TRACE("case " + std::to_string(c));
    const auto& few = cases[c];
    auto among = few;
    among.insert(among.end(), every_leaf.begin(), every_leaf.end());
    const auto alone = XQuery(cube.connection, {}, few);
    const auto scanned = XQuery(cube.connection, {}, among);
    EXPECT_EQ(alone.front().status, ZVDS_CELL_VALUE);
    for (std::size_t i = 0; i < few.size(); ++i)
      EXPECT_EQ(std::memcmp(&alone[i], &scanned[i], sizeof(ZVDS_RESULT)), 0) << "cell " << i;
  }
}

TEST(WorkerPool, RunsEveryTaskOnceAndPassesOnTheFirstFailure) {
  for (std::size_t threads : {1, 4}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    zvds::WorkerPool pool(threads);
    for (std::size_t count : {0, 1, 5, 1000}) {
      std::vector<std::atomic<int>> runs(count);
      pool.Run(count, [&](std::size_t i) { ++runs[i]; });
      for (std::size_t i = 0; i < count; ++i) EXPECT_EQ(runs[i].load(), 1) << i;
    }
    EXPECT_THROW(pool.Run(100,
                          [](std::size_t i) {
                            if (i == 7) throw std::runtime_error("task 7");
                          }),
                 std::runtime_error);
    std::atomic<int> after{0};
    pool.Run(10, [&](std::size_t) { ++after; });  // the pool works on after a failure
    EXPECT_EQ(after.load(), 10);
  }
}

TEST(AwaitedTasks, LaterTasksOfTheRunSeeEveryAwaitedOneDoneOrFailed) {
  for (std::size_t threads : {1, 4}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    zvds::WorkerPool pool(threads);
    zvds::AwaitedTasks done(50);
    std::atomic<int> awaited{0}, seen_all{0};
    pool.Run(58, [&](std::size_t task) {
      if (task < 50) return done.Run(task, [&] { ++awaited; });
      bool ended = true;
      for (std::size_t i = 0; i < 50; ++i) ended = ended && done.WaitFor(i);
      if (ended && awaited == 50) ++seen_all;
    });
    EXPECT_EQ(seen_all.load(), 8);
  }
  // A failed awaited task releases the tasks waiting for it instead of leaving the run hanging.
  zvds::WorkerPool pool(4);
  zvds::AwaitedTasks failing(50);
  std::atomic<int> waiting{0}, released{0};
  EXPECT_THROW(pool.Run(58,
                        [&](std::size_t task) {
                          if (task < 50)
                            return failing.Run(task, [&] {
                              if (task != 49) return;
                              while (waiting == 0) std::this_thread::yield();
                              throw std::runtime_error("task 49");
                            });
                          ++waiting;
                          if (!failing.WaitFor(49)) ++released;
                        }),
               std::runtime_error);
  EXPECT_EQ(released.load(), waiting.load());
}

}  // namespace
