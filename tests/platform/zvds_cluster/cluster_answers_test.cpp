// Cubes whose facts live in the two-shard cluster answer every cell exactly as the same cube read
// from its file: the crosstabs of every pair of dimensions, with every measure, under contexts
// and display currencies, compared record by record, byte for byte.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <iostream>

#include "cluster_fixture.h"
#include "platform/zvds/cell_fixture.h"
#include "platform/zvds/edge_cube.h"
#include "zvds/cluster/cluster_client.h"
#include "zvds/cluster/cluster_facts.h"
#include "zvds/cube_loader.h"
#include "zvds/remote_servers.h"

namespace zvds_cluster_test {
namespace {

// Without the cluster's packages the whole program is skipped, with one line saying so.
class ClusterEnvironment : public ::testing::Environment {
public:
  void SetUp() override {
    if (std::system("command -v clickhouse-server >/dev/null 2>&1") != 0) {
      std::cout << "zvds_cluster_tests: clickhouse-server is not installed: skipped\n";
      std::exit(77);
    }
  }
};
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new ClusterEnvironment);

// Up to `most` categories of a dimension, spread over its list: its root, parents and leaves.
std::vector<std::uint32_t> Sampled(const zvds::CubeModel& model, std::uint32_t dimension,
                                   std::size_t most) {
  std::vector<std::uint32_t> all;
  for (const zvds::Category& category : model.categories)
    if (category.dimension == dimension) all.push_back(category.id);
  if (all.size() <= most) return all;
  std::vector<std::uint32_t> some;
  for (std::size_t i = 0; i < most; ++i) some.push_back(all[i * all.size() / most]);
  return some;
}

struct Crosstab {
  std::string name;
  std::vector<std::uint32_t> context;  // zero-terminated
  std::vector<std::vector<std::uint32_t>> cells;
};

// The crosstabs of a cube: rows of one dimension by columns of another, every measure, first
// without a context and then under a category of a third dimension.
std::vector<Crosstab> CrosstabsOf(const zvds::CubeModel& model) {
  std::vector<std::uint32_t> dimensions;
  for (std::uint32_t d = 0; d < model.dimensions.size(); ++d)
    if (d != model.measures_dimension) dimensions.push_back(d);
  std::vector<std::uint32_t> measures;
  for (const zvds::Measure& measure : model.measures)
    measures.push_back(model.categories[measure.category].id);
  std::vector<Crosstab> crosstabs;
  for (std::size_t a = 0; a < dimensions.size(); ++a) {
    for (std::size_t b = a; b < dimensions.size(); ++b) {
      if (b == a && dimensions.size() > 1) continue;
      const auto rows = Sampled(model, dimensions[a], 24);
      const auto columns = Sampled(model, dimensions[b], 24);
      for (int with_context = 0; with_context < 2; ++with_context) {
        Crosstab crosstab;
        crosstab.name =
            model.dimensions[dimensions[a]].code + " by " + model.dimensions[dimensions[b]].code;
        if (with_context) {
          const std::uint32_t other = dimensions[(b + 1) % dimensions.size()];
          const auto& root = model.categories[model.dimensions[other].root];
          if (other == dimensions[a] || other == dimensions[b] || root.children.empty()) continue;
          crosstab.context.push_back(model.categories[root.children.front()].id);
          crosstab.name += " in " + model.categories[root.children.front()].code;
        }
        crosstab.context.push_back(0);
        for (std::uint32_t row : rows)
          for (std::uint32_t column : columns)
            for (std::uint32_t measure : measures) crosstab.cells.push_back({row, column, measure});
        crosstabs.push_back(std::move(crosstab));
      }
    }
  }
  return crosstabs;
}

std::vector<ZVDS_RESULT> Answer(std::uint16_t connection, const Crosstab& crosstab) {
  const auto expressions = zvds_test::CellExpressions(crosstab.cells);
  std::vector<ZVDS_RESULT> results(crosstab.cells.size());
  EXPECT_EQ(zvdsXQuery(connection, crosstab.context.data(), expressions.data(),
                       static_cast<std::uint32_t>(crosstab.cells.size()), 0, results.data(),
                       nullptr, nullptr, 0),
            ZVDS_OK)
      << crosstab.name << ": " << Explanation(connection);
  return results;
}

// Opens the cube from its file and from the cluster and compares every crosstab, then again with
// each money measure shown in another currency when `currencies`.
void ExpectSameAnswers(const std::string& path, const std::string& as, bool currencies = true) {
  LoadIntoCluster(path, as);
  zvds::CubeModel model;
  std::string explanation;
  ASSERT_EQ(zvds::LoadCubeFile(path, model, explanation), ZVDS_OK) << explanation;
  Session session;
  OpenCube local(session, path);
  OpenCube remote(session, "ZVDSRemote;Cluster;" + as);
  ASSERT_NE(local.connection, 0) << Explanation(0);
  ASSERT_NE(remote.connection, 0) << Explanation(0);
  EXPECT_EQ(remote.info.fact_count, local.info.fact_count);
  for (int currency = 0; currency < 2; ++currency) {
    if (currency) {
      if (!currencies || model.currencies.size() < 2) break;
      for (const zvds::Measure& measure : model.measures)
        for (std::uint16_t connection : {local.connection, remote.connection})
          zvdsSetDisplayCurrency(connection, model.categories[measure.category].id,
                                 model.currencies.back().record.currency_id);
    }
    for (const Crosstab& crosstab : CrosstabsOf(model)) {
      const auto expected = Answer(local.connection, crosstab);
      const auto actual = Answer(remote.connection, crosstab);
      std::size_t differing = 0;
      for (std::size_t i = 0; i < expected.size(); ++i)
        differing += std::memcmp(&expected[i], &actual[i], sizeof(ZVDS_RESULT)) != 0;
      EXPECT_EQ(differing, 0u) << as << ": " << crosstab.name << (currency ? " in currency" : "");
    }
  }
}

class ClusterAnswers : public ::testing::TestWithParam<const char*> {
protected:
  void SetUp() override { UseCluster(); }
};

TEST_P(ClusterAnswers, EveryCrosstabCellEqualsTheCubeFilesAnswer) {
  ExpectSameAnswers(SamplePath(GetParam()), GetParam());
}

INSTANTIATE_TEST_SUITE_P(Samples, ClusterAnswers,
                         ::testing::Values("sales.mdc", "sales-europe.cub", "wide.mdc", "staff.mdc",
                                           "checks.mdc", "currencies.mdc", "one-dimension.mdc"));

// The sales cube with 100 000 generated fact rows: runs of rows on both shards, doubles whose
// compensated sums the cluster answers as exactly as the file, 64-bit sums that leave their range in some cells, missing values.
std::string GeneratedCube() {
  const std::string path = Home() + "/generated.mdc";
  std::filesystem::copy_file(SamplePath("sales.mdc"), path,
                             std::filesystem::copy_options::overwrite_existing);
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  const char* sql = R"(
    CREATE TEMP TABLE leaf AS
      SELECT c.dimension_id AS d, c.id AS id,
             row_number() OVER (PARTITION BY c.dimension_id ORDER BY c.id) - 1 AS n
      FROM category c
      WHERE NOT EXISTS (SELECT 1 FROM category k WHERE k.parent_id = c.id)
        AND NOT EXISTS (SELECT 1 FROM step_parent s WHERE s.parent_id = c.id)
        AND c.dimension_id <> 5;
    CREATE TEMP TABLE leaves AS SELECT d, count(*) AS k FROM leaf GROUP BY d;
    DELETE FROM fact;
    WITH RECURSIVE r(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM r WHERE i < 99999)
    INSERT INTO fact
      SELECT (SELECT id FROM leaf WHERE d = 1 AND n = (i * 7) % (SELECT k FROM leaves WHERE d = 1)),
             (SELECT id FROM leaf WHERE d = 2 AND n = (i * 13) % (SELECT k FROM leaves WHERE d = 2)),
             (SELECT id FROM leaf WHERE d = 3 AND n = (i * 3) % (SELECT k FROM leaves WHERE d = 3)),
             (SELECT id FROM leaf WHERE d = 4 AND n = i % (SELECT k FROM leaves WHERE d = 4)),
             CASE WHEN i % 11 = 0 THEN NULL ELSE (i * 7919) % 200000 - 50000 END,
             (i * 104729) % 90000,
             CASE WHEN i % 5 = 0 THEN 4611686018427387904 - i ELSE i END,
             CASE WHEN i % 7 = 0 THEN NULL ELSE ((i * 31) % 1000) * 0.001 + i * 1e-9 END
      FROM r;)";
  char* error = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
  sqlite3_free(error);
  sqlite3_exec(db, "VACUUM", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  return path;
}

TEST(ClusterAnswersLarge, RowsOnBothShardsSumInTheOrderOfTheCubeFile) {
  UseCluster();
  ExpectSameAnswers(GeneratedCube(), "generated.mdc", false);
}

// Values at the edges of their types, each leaf's rows in runs on both shards: 64-bit sums whose
// running sum passes the range while the total fits, doubles that lose a one between large values
// or drift over many tenths, calculations over them. Every leaf and measure answers as the file.
TEST(ClusterAnswersLarge, SumsAtTheEdgesOfTheirTypesEqualTheCubeFiles) {
  UseCluster();
  using zvds_test::EdgeLeaf;
  const std::string long_max = "9223372036854775807";
  const auto row = [](const std::string& big, const std::string& long_count,
                      const std::string& huge, const std::string& long_b) {
    return "10, " + big + ", " + long_count + ", " + huge + ", 1, " + long_b;
  };
  const std::vector<EdgeLeaf> leaves = {
      {{row("-2147483647", long_max, "1e16", "200"), row("-1", "1", "1", "1"),
        row("0", "-2", "-1e16", "1")}},
      {{row("57", "-2", "1.5e308", long_max), row("0", long_max, "1.5e308", "1"),
        row("0", "1", "-1.5e308", "-2")}},
      {{row("1", "3", "0.1", "1")}, false, 1000},
  };
  const std::string path = zvds_test::EdgeCube("edge-source.mdc", leaves, true);
  LoadIntoCluster(path, "edge.mdc");
  Session session;
  OpenCube local(session, path);
  OpenCube remote(session, "ZVDSRemote;Cluster;edge.mdc");
  ASSERT_NE(local.connection, 0) << Explanation(0);
  ASSERT_NE(remote.connection, 0) << Explanation(0);
  std::vector<std::vector<std::uint32_t>> cells;
  for (std::uint32_t leaf = 0; leaf < leaves.size(); ++leaf)
    for (std::uint32_t measure = 201; measure <= 214; ++measure)
      if (measure != 205)  // the salaries may not be read
        cells.push_back({zvds_test::kEdgeFirstLeaf + leaf, measure});
  const auto expected = zvds_test::XQuery(local.connection, {}, cells);
  const auto actual = zvds_test::XQuery(remote.connection, {}, cells);
  for (std::size_t i = 0; i < cells.size(); ++i)
    EXPECT_EQ(std::memcmp(&expected[i], &actual[i], sizeof(ZVDS_RESULT)), 0)
        << "leaf " << cells[i][0] << ", measure " << cells[i][1];
  // And those answers are the totals, not what a running sum made of them.
  const struct {
    std::uint32_t leaf, measure;
    double value;
  } totals[] = {
      {0, zvds_test::kEdgeLong, 9223372036854775806.0},
      {0, zvds_test::kEdgeHuge, 1},
      {1, zvds_test::kEdgeHuge, 1.5e308},
      {1, zvds_test::kEdgeLongB, 9223372036854775806.0},
      {2, zvds_test::kEdgeHuge, 100},
  };
  for (const auto& total : totals) {
    const auto cell = std::find(
        cells.begin(), cells.end(),
        std::vector<std::uint32_t>{zvds_test::kEdgeFirstLeaf + total.leaf, total.measure});
    const ZVDS_RESULT& answer = actual[cell - cells.begin()];
    ASSERT_EQ(answer.status, ZVDS_CELL_VALUE) << "leaf " << total.leaf << ", " << total.measure;
    EXPECT_EQ(zvds_test::DoubleOf(answer), total.value) << "leaf " << total.leaf;
  }
}

// The answers of a cube opened in `session` to `cells` (no context).
std::vector<ZVDS_RESULT> AnswersOf(Session& session, const std::string& cube,
                                   const std::vector<std::vector<std::uint32_t>>& cells) {
  OpenCube opened(session, cube);
  EXPECT_NE(opened.connection, 0) << Explanation(0);
  return zvds_test::XQuery(opened.connection, {}, cells);
}

// Sums of doubles are their exact totals rounded once in the cluster as in the file, where the
// rounding errors of adding them span more than a double holds: a one beside values of 1e100,
// tenths after a half-way rounding at 2^61, tenths after 1e16 added a hundred thousand times (the
// group's rows, on both shards).
TEST(ClusterAnswersLarge, SumsOfDoublesAreTheExactTotalsAsInTheFile) {
  UseCluster();
  const auto rows = [](std::vector<std::string> values) {
    std::vector<std::string> out;
    for (const std::string& value : values) out.push_back("NULL, NULL, NULL, " + value + ", NULL, NULL");
    return out;
  };
  const std::vector<zvds_test::EdgeLeaf> leaves = {
      {rows({"1e100", "1e100", "1e100", "-1e100", "-1e100", "-1e100", "1"})},
      {rows({"1152921504606846976.0", "1152921504606847232.0", "-1152921504606846976.0",
             "-1152921504606847232.0", "0.1", "0.2", "0.7"})},
      {rows({"1e16", "-1e16"}), true, 50000},
      {rows({"1", "0.1", "0.1", "0.1", "0.2", "0.2"}), true},
  };
  const std::string path = zvds_test::EdgeCube("exact-source.mdc", leaves, true);
  LoadIntoCluster(path, "exact.mdc");
  const std::vector<std::vector<std::uint32_t>> cells = {
      {zvds_test::kEdgeFirstLeaf, zvds_test::kEdgeHuge},
      {zvds_test::kEdgeFirstLeaf + 1, zvds_test::kEdgeHuge},
      {zvds_test::kEdgeGroup, zvds_test::kEdgeHuge}};
  Session session;
  const auto answer = [&](const std::string& cube) { return AnswersOf(session, cube, cells); };
  const auto local = answer(path);
  const auto remote = answer("ZVDSRemote;Cluster;exact.mdc");
  const double totals[] = {1, 1, 1.7};
  for (std::size_t i = 0; i < cells.size(); ++i) {
    EXPECT_EQ(std::memcmp(&local[i], &remote[i], sizeof(ZVDS_RESULT)), 0) << "cell " << i;
    ASSERT_EQ(remote[i].status, ZVDS_CELL_VALUE) << "cell " << i;
    EXPECT_EQ(zvds_test::DoubleOf(remote[i]), totals[i]) << "cell " << i;
  }
}

// Doubles that are each an integer over a power of ten are summed as those integers in the cluster
// as in memory: three tenths answer 0.3 from both, bit for bit, and so do 0.1, 0.2 and a zero of
// negative sign. A cube loaded before the loads wrote their table of such measures (here: that
// table dropped) sums them as doubles.
TEST(ClusterAnswersLarge, DecimalsSumAsTheirIntegersAsInTheFile) {
  UseCluster();
  const auto row = [](const std::string& huge) { return "10, 1, 1, " + huge + ", 1, 1"; };
  const std::vector<zvds_test::EdgeLeaf> leaves = {{{row("0.1")}, false, 3},
                                                    {{row("0.1")}, false, 100000},
                                                    {{row("0.1"), row("0.2"), row("-0.0")}}};
  const std::string path = zvds_test::EdgeCube("decimals-source.mdc", leaves, true);
  LoadIntoCluster(path, "decimals.mdc");
  const std::vector<std::vector<std::uint32_t>> cells = {
      {zvds_test::kEdgeFirstLeaf, zvds_test::kEdgeHuge},
      {zvds_test::kEdgeFirstLeaf + 1, zvds_test::kEdgeHuge},
      {zvds_test::kEdgeFirstLeaf + 2, zvds_test::kEdgeHuge}};
  Session session;
  const auto answer = [&](const std::string& cube) { return AnswersOf(session, cube, cells); };
  const auto local = answer(path);
  const auto remote = answer("ZVDSRemote;Cluster;decimals.mdc");
  for (std::size_t i = 0; i < cells.size(); ++i)
    EXPECT_EQ(std::memcmp(&local[i], &remote[i], sizeof(ZVDS_RESULT)), 0) << "leaf " << i;
  EXPECT_EQ(zvds_test::DoubleOf(remote[0]), 0.3);
  EXPECT_EQ(zvds_test::DoubleOf(remote[1]), 10000);
  EXPECT_EQ(zvds_test::DoubleOf(remote[2]), 0.3);

  zvds::ClusterServer server;
  std::string explanation;
  ASSERT_EQ(zvds::FindClusterServer("Cluster", server, explanation), ZVDS_OK) << explanation;
  for (const std::string& url : server.urls) {
    std::string body, error;
    const std::string units = zvds::QuoteClusterName(server.database) + "." +
                              zvds::QuoteClusterName(zvds::ClusterUnitsTableOf("decimals"));
    EXPECT_TRUE(zvds::ClusterClient({url}, server.account, "")
                    .Run("DROP TABLE " + units, {}, 30000, body, error))
        << error;
  }
  const auto earlier = answer("ZVDSRemote;Cluster;decimals.mdc");
  EXPECT_EQ(zvds_test::DoubleOf(earlier[0]), 0.30000000000000004);
  EXPECT_EQ(zvds_test::DoubleOf(earlier[1]), 10000);
}

// A cluster sums integers in 128 bits, as a group may hold more rows than 64 bits can sum: the
// totals a node answers, and their sum over the groups of a cell, are taken whole, so that a total
// past its measure's range overflows and the cents of doubles held as integers keep every digit,
// where 64 bits would wrap around to a small number. A fake node answers the opening (a table of
// units: the doubles in hundredths) and then sums of the edge cube's 32-bit, 64-bit and double
// measures: one group for the first leaf, two for the second.
TEST(ClusterSums, IntegersAreTakenIn128Bits) {
  using zvds::Wide;
  const auto bytes = [](Wide value, std::size_t size) {
    std::string out;
    for (std::size_t i = 0; i < size; ++i)
      out += static_cast<char>(static_cast<unsigned __int128>(value) >> (8 * i));
    return out;
  };
  const Wide two_to_63 = Wide{1} << 63, two_to_64 = Wide{1} << 64;
  const std::string units = bytes(zvds_test::kEdgeHuge, 4) + bytes(2, 1);
  // A group: its key (the leaf's slot), then each measure's count and sum.
  const auto group = [&](Wide key, std::vector<Wide> sums) {
    std::string out = bytes(key, 8);
    for (Wide sum : sums) out += bytes(1, 8) + bytes(sum, 16);
    return out;
  };
  const std::string sums = group(0, {two_to_64 + 5, 7 - two_to_64, two_to_64 + 1}) +
                           group(1, {two_to_63 - 1, two_to_63 - 1, two_to_63 - 1}) +
                           group(1, {two_to_63 - 1, 1 - two_to_63, two_to_63 - 1});
  using Behaviour = FakeNode::Behaviour;
  FakeNode node({Behaviour::kCount, Behaviour::kBody, Behaviour::kBody, Behaviour::kBody},
                {std::string("\x01", 1), units, sums});
  UseCluster(ClusterEntry("Fake", node.url(), 5));
  const std::string no_facts = "NULL, NULL, NULL, NULL, NULL, NULL";  // the node answers
  std::filesystem::copy_file(
      zvds_test::EdgeCube("wide-sums-source.mdc", {{{no_facts}}, {{no_facts}}}, false),
      CubeFolder() + "/wide-sums.mdc", std::filesystem::copy_options::overwrite_existing);
  Session session;
  OpenCube cube(session, "ZVDSRemote;Fake;wide-sums.mdc");
  ASSERT_NE(cube.connection, 0) << Explanation(0);
  std::vector<std::vector<std::uint32_t>> cells;
  for (std::uint32_t leaf : {zvds_test::kEdgeFirstLeaf, zvds_test::kEdgeFirstLeaf + 1})
    for (std::uint32_t measure : {zvds_test::kEdgeBig, zvds_test::kEdgeLong, zvds_test::kEdgeHuge})
      cells.push_back({leaf, measure});
  const auto results = zvds_test::XQuery(cube.connection, {}, cells);
  const struct {
    std::uint8_t status;
    double value;
  } expected[] = {
      {ZVDS_CELL_OVERFLOW, 0}, {ZVDS_CELL_OVERFLOW, 0}, {ZVDS_CELL_VALUE, 1.8446744073709552e17},
      {ZVDS_CELL_OVERFLOW, 0}, {ZVDS_CELL_VALUE, 0},    {ZVDS_CELL_VALUE, 1.8446744073709552e17},
  };
  for (std::size_t i = 0; i < cells.size(); ++i) {
    SCOPED_TRACE("leaf " + std::to_string(cells[i][0]) + ", measure " +
                 std::to_string(cells[i][1]));
    ASSERT_EQ(results[i].status, expected[i].status);
    if (expected[i].status == ZVDS_CELL_VALUE) {
      EXPECT_EQ(zvds_test::ValueOf(results[i]), expected[i].value);
    }
  }
}

}  // namespace
}  // namespace zvds_cluster_test
