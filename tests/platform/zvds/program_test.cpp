// Subset programs of zvdsQueryEx, each opcode against an answer worked out here on its own: SQL
// over the cube file's tables (the tree as browsing shows it: primary children, then step
// children) or cases written out by hand. The staff cube is the ragged one.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "cell_fixture.h"
#include "zvds/cube_loader.h"
#include "zvds/query_program.h"
#include "zvds/zvds.h"
#include "zvds_fixture.h"

namespace {

using zvds_test::Explanation;
using zvds_test::Id;
using zvds_test::OpenCube;
using zvds_test::SamplePath;
using zvds_test::Session;
using zvds_test::SumBySql;

using Ids = std::vector<std::uint32_t>;

// A program written byte by byte, as the node library writes one.
struct Program {
  std::vector<std::uint8_t> bytes;

  Program& Op(std::uint8_t opcode) {
    bytes.push_back(opcode);
    return *this;
  }
  Program& Word(std::uint32_t word) {
    for (auto b : Id(word)) bytes.push_back(b);
    return *this;
  }
  Program& Op(std::uint8_t opcode, std::uint32_t a) { return Op(opcode).Word(a); }
  Program& Op(std::uint8_t opcode, std::uint32_t a, std::uint32_t b) {
    return Op(opcode).Word(a).Word(b);
  }
  Program& Register(std::uint8_t opcode, std::uint8_t number) { return Op(opcode).Op(number); }
  Program& Find(const std::string& text, std::uint8_t rule, bool wildcards = false) {
    Op(121, 0).Op(wildcards ? 2 : 1).Op(0).Op(122);
    bytes.insert(bytes.end(), text.begin(), text.end());
    return Op(0).Op(124).Op(rule).Op(141);
  }
  Program& Constant(const ZVDS_RESULT& value) {
    Op(22);
    const auto* raw = reinterpret_cast<const std::uint8_t*>(&value);
    bytes.insert(bytes.end(), raw, raw + sizeof value);
    return *this;
  }
  Program& Then(const Program& other) {
    bytes.insert(bytes.end(), other.bytes.begin(), other.bytes.end());
    return *this;
  }
  std::vector<std::uint8_t> Ended() const {
    auto ended = bytes;
    ended.push_back(1);
    ended.push_back(0);
    return ended;
  }
};

ZVDS_RESULT Number(double value) {
  ZVDS_RESULT result{};
  result.status = ZVDS_CELL_VALUE;
  result.kind = ZVDS_VALUE_DOUBLE;
  std::memcpy(result.value, &value, sizeof value);
  return result;
}

ZVDS_RESULT Count(std::int32_t count) {
  ZVDS_RESULT result{};
  result.status = ZVDS_CELL_VALUE;
  result.kind = ZVDS_VALUE_INT32;
  std::memcpy(result.value, &count, sizeof count);
  return result;
}

struct Answer {
  std::uint16_t status = 0;
  Ids ids;
  std::vector<std::string> texts;
};

Answer RunProgram(std::uint16_t connection, const std::vector<std::uint8_t>& program,
                  Ids context = {}, std::uint32_t options = 0x58000) {
  context.push_back(0);
  ZVDS_QX qx{};
  Answer answer;
  answer.status = zvdsQueryEx(connection, context.size() > 1 ? context.data() : nullptr,
                              program.data(), options, nullptr, &qx);
  if (answer.status != ZVDS_OK) return answer;
  const std::uint32_t texts = options & ZVDS_QX_CODES_AND_LABELS ? 2 : 1;
  for (std::uint32_t i = 0; i < qx.count; ++i) {
    answer.ids.push_back(qx.category_ids[i]);
    EXPECT_EQ(qx.block->categories[i].category_id, qx.category_ids[i]);
    for (std::uint32_t t = 0; t < texts; ++t) answer.texts.push_back(qx.texts[texts * i + t].text);
  }
  EXPECT_EQ(zvdsDestroyAllocatedObject(connection, ZVDS_OBJECT_QUERY_ANSWER, &qx), ZVDS_OK);
  return answer;
}

Ids Members(std::uint16_t connection, const Program& program, const Ids& context = {}) {
  const Answer answer = RunProgram(connection, program.Ended(), context);
  EXPECT_EQ(answer.status, ZVDS_OK) << Explanation(connection);
  return answer.ids;
}

// The IDs a query over the cube file answers, in its order.
Ids SqlIds(const std::string& cube, const std::string& sql) {
  sqlite3* db = nullptr;
  Ids ids;
  EXPECT_EQ(sqlite3_open_v2(cube.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* stmt = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr), SQLITE_OK)
      << sqlite3_errmsg(db) << "\n"
      << sql;
  while (stmt && sqlite3_step(stmt) == SQLITE_ROW)
    ids.push_back(static_cast<std::uint32_t>(sqlite3_column_int64(stmt, 0)));
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return ids;
}

// The categories at or below `root` that pass `condition` (on category c and walk w), in tree
// order: each where the first path to it (by child order, primary children before step
// children) reaches it.
Ids BelowBySql(const std::string& cube, std::uint32_t root, const std::string& condition) {
  return SqlIds(
      cube,
      "WITH RECURSIVE edge(parent, child, k) AS ("
      " SELECT parent_id, id, printf('0%011d%011d', position, id) FROM category"
      "   WHERE parent_id IS NOT NULL"
      " UNION ALL SELECT parent_id, category_id, printf('1%011d%011d', position, category_id)"
      "   FROM step_parent),"
      " walk(id, key) AS (SELECT " +
          std::to_string(root) +
          ", ''"
          "   UNION ALL SELECT e.child, w.key || '/' || e.k FROM walk w JOIN edge e"
          "   ON e.parent = w.id)"
          " SELECT w.id FROM walk w JOIN category c ON c.id = w.id WHERE " +
          condition + " GROUP BY w.id ORDER BY MIN(w.key)");
}

Ids OnLevelBySql(const std::string& cube, std::uint32_t root, std::uint32_t level) {
  if (level == 0)
    return BelowBySql(cube, root, "NOT EXISTS (SELECT 1 FROM edge x WHERE x.parent = w.id)");
  return BelowBySql(cube, root, "c.level_id = " + std::to_string(level));
}

// Whether `member` is one of `tops` or lies below one, by primary or step parents.
bool AtOrBelowBySql(const std::string& cube, std::uint32_t member, const Ids& tops) {
  for (std::uint32_t top : tops) {
    const Ids found = SqlIds(
        cube, "WITH RECURSIVE up(id) AS (SELECT " + std::to_string(member) +
                  " UNION SELECT c.parent_id FROM up JOIN category c ON c.id = up.id"
                  "   WHERE c.parent_id IS NOT NULL"
                  " UNION SELECT s.parent_id FROM up JOIN step_parent s ON s.category_id = up.id)"
                  " SELECT id FROM up WHERE id = " +
                  std::to_string(top));
    if (!found.empty()) return true;
  }
  return false;
}

// The ancestor-or-self of `member` on `level` along its primary parents.
Ids AncestorBySql(const std::string& cube, std::uint32_t member, std::uint32_t level) {
  return SqlIds(cube, "WITH RECURSIVE up(id) AS (SELECT " + std::to_string(member) +
                          " UNION ALL SELECT c.parent_id FROM up JOIN category c ON c.id = up.id"
                          "   WHERE c.parent_id IS NOT NULL)"
                          " SELECT up.id FROM up JOIN category c ON c.id = up.id"
                          " WHERE c.level_id = " +
                          std::to_string(level));
}

// The levels of a category's dimension, by depth, then 0 (the leaves).
Ids LevelsOf(const std::string& cube, std::uint32_t root) {
  Ids levels = SqlIds(cube,
                      "SELECT l.id FROM level l JOIN category c ON c.dimension_id ="
                      " l.dimension_id WHERE c.id = " +
                          std::to_string(root) + " ORDER BY l.depth");
  levels.push_back(0);
  return levels;
}

class Programs : public ::testing::Test {
protected:
  Session session_;
};

// 101 R L for every category of three cubes and every level of its dimension (0: the leaves),
// including levels above the category and, in the staff cube, ragged leaves, a level skipped on
// the way down and an alternate drill path whose offices reach people as step children.
TEST_F(Programs, MembersAtALevelFollowTheBrowseTree) {
  for (const char* file : {"staff.mdc", "sales.mdc", "checks.mdc"}) {
    SCOPED_TRACE(file);
    const std::string cube = SamplePath(file);
    OpenCube open(session_, cube);
    for (std::uint32_t root : SqlIds(cube, "SELECT id FROM category ORDER BY id"))
      for (std::uint32_t level : LevelsOf(cube, root)) {
        SCOPED_TRACE(std::to_string(root) + " at level " + std::to_string(level));
        EXPECT_EQ(Members(open.connection, Program().Op(101, root, level)),
                  OnLevelBySql(cube, root, level));
      }
  }
}

// Parentage over two levels: the upper level's members first, then the lower's, each once.
// Advanced subsets add the upper levels with 108/109/114: ancestors on each member's own
// (primary) branch, upper levels first.
TEST_F(Programs, ParentageAndUpperLevelsComeLevelByLevel) {
  const std::string cube = SamplePath("staff.mdc");
  OpenCube open(session_, cube);
  EXPECT_EQ(Members(open.connection, Program().Op(101, 100, 11).Op(101, 100, 12).Op(112)),
            (Ids{101, 102, 103, 104, 110, 111, 112, 113, 114, 115}));

  const struct {
    std::uint32_t root;
    Ids levels;  // upper levels, then the lowest
  } cases[] = {
      {100, {11, 12, 13}}, {100, {12, 13}}, {101, {12, 13}}, {104, {12, 13}}, {100, {11, 13}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.root);
    Program program;
    program.Op(101, c.root, c.levels.back()).Register(108, 0);
    for (std::size_t i = 0; i + 1 < c.levels.size(); ++i) {
      program.Register(109, 0).Op(114, c.levels[i]);
      if (i > 0) program.Op(112);
    }
    program.Register(109, 0).Op(112);
    const Ids lowest = OnLevelBySql(cube, c.root, c.levels.back());
    Ids expected;
    for (std::size_t i = 0; i + 1 < c.levels.size(); ++i)
      for (std::uint32_t member : lowest)
        for (std::uint32_t up : AncestorBySql(cube, member, c.levels[i]))
          if (std::find(expected.begin(), expected.end(), up) == expected.end())
            expected.push_back(up);
    expected.insert(expected.end(), lowest.begin(), lowest.end());
    EXPECT_EQ(Members(open.connection, program), expected);
  }
}

// Include (102 ... 111) and exclude (102 113) terms name categories above the lowest level: they
// keep or remove the members at or below them, on any drill path.
TEST_F(Programs, IncludeAndExcludeActOnTheMembersBelow) {
  const struct {
    std::string file;
    std::uint32_t root, level;
    Ids include, exclude;
  } cases[] = {
      {"staff.mdc", 100, 13, {101}, {}},         {"staff.mdc", 100, 13, {110, 102}, {}},
      {"staff.mdc", 100, 13, {}, {110}},         {"staff.mdc", 100, 13, {115}, {}},
      {"staff.mdc", 100, 0, {101}, {112, 120}},  {"staff.mdc", 100, 13, {123}, {}},
      {"sales.mdc", 100, 13, {101}, {106}},      {"sales.mdc", 200, 23, {}, {201, 214}},
      {"sales.mdc", 200, 23, {201, 203}, {204}}, {"checks.mdc", 100, 12, {}, {101}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file + " " + std::to_string(c.root));
    const std::string cube = SamplePath(c.file);
    OpenCube open(session_, cube);
    Program program;
    program.Op(101, c.root, c.level);
    for (std::uint32_t id : c.exclude) program.Op(102, id, 0).Op(113);
    for (std::size_t i = 0; i < c.include.size(); ++i) {
      program.Op(102, c.include[i], 0);
      if (i > 0) program.Op(112);
    }
    if (!c.include.empty()) program.Op(111);
    Ids expected;
    for (std::uint32_t member : OnLevelBySql(cube, c.root, c.level))
      if (!AtOrBelowBySql(cube, member, c.exclude) &&
          (c.include.empty() || AtOrBelowBySql(cube, member, c.include)))
        expected.push_back(member);
    EXPECT_EQ(Members(open.connection, program), expected);
  }
}

// 151 spans the dimension, root and alternate-path roots included; the name conditions: match
// bytes 2 contains, 4 begins, 8 ends, 12 whole, 0 contains (long names), +1 case-sensitive;
// case folded over Windows-1252; '*' and '?' as wildcards in mode 2 only.
TEST_F(Programs, FindMatchesLabelsByTheMatchRule) {
  const std::string cube = SamplePath("staff.mdc");
  OpenCube open(session_, cube);
  EXPECT_EQ(Members(open.connection, Program().Op(151, 100, 0).Op(110)),
            BelowBySql(cube, 100, "1"));

  const struct {
    std::string text;
    std::uint8_t rule;
    bool wildcards;
    Ids expected;
  } cases[] = {
      {"\xE5sa", 2, false, {120, 125}},       // åsa: Åsa Berg, ÅSA LUND
      {"\xE5sa", 3, false, {}},               // case-sensitive: neither
      {"\xC5sa", 3, false, {120}},            // Åsa
      {"\xC9MILE", 4, false, {121}},          // ÉMILE begins Émile Roux
      {"team", 8, false, {110, 111}},         // ends with
      {"TEAM", 9, false, {}},                 // ends with, case-sensitive
      {"lab", 12, false, {113}},              // the whole label
      {"la", 12, false, {}},                  // not the whole label
      {"office", 0, false, {104, 114, 115}},  // long names: contains
      {"*star*", 2, false, {126}},            // plain text: the stars are characters
      {"*", 2, false, {126}},
      {"o*a", 12, true, {}},                       // whole label "o...a": none
      {"o*n", 4, true, {122}},                     // begins with o, an n later
      {"?la", 4, true, {122}},                     // Ola
      {"a?", 8, true, {110, 111, 113}},            // North team, South team, Lab
      {"", 2, false, BelowBySql(cube, 100, "1")},  // an empty text matches every label
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text + " rule " + std::to_string(c.rule));
    Ids expected = c.expected;
    Ids found = Members(open.connection,
                        Program().Op(151, 100, 0).Find(c.text, c.rule, c.wildcards).Op(110));
    std::sort(expected.begin(), expected.end());
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, expected);
  }
}

// The drill-path query (option word 0x40000): "101 R L 114 0" answers the roots of the paths
// that lead from R down to level L, one label per root; the primary path shows as the dimension
// root.
TEST_F(Programs, DrillPathQueryAnswersThePathRoots) {
  const struct {
    std::string file;
    std::uint32_t root, level;
    Ids paths;
    std::vector<std::string> labels;
  } cases[] = {
      {"sales.mdc", 100, 13, {100, 135}, {"Time", "All months"}},
      {"sales.mdc", 100, 12, {100}, {"Time"}},
      {"sales.mdc", 200, 23, {200}, {"All products"}},
      {"staff.mdc", 100, 13, {100, 104}, {"Fernlight Studio", "By office"}},
      {"staff.mdc", 104, 13, {100, 104}, {"Fernlight Studio", "By office"}},
      {"staff.mdc", 100, 12, {100, 104}, {"Fernlight Studio", "By office"}},
      {"checks.mdc", 100, 12, {100, 103}, {"World", "Planned markets"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file + " " + std::to_string(c.root) + " " + std::to_string(c.level));
    OpenCube open(session_, SamplePath(c.file));
    const Answer answer = RunProgram(
        open.connection, Program().Op(101, c.root, c.level).Op(114, 0).Ended(), {}, 0x40000);
    ASSERT_EQ(answer.status, ZVDS_OK) << Explanation(open.connection);
    EXPECT_EQ(answer.ids, c.paths);
    EXPECT_EQ(answer.texts, c.labels);
  }
}

// Value conditions test each member's cell under the query's context against SQL sums: the five
// comparisons and "between" keep members with a value only; top and bottom N admit ties at the
// edge; the members keep their tree order.
TEST_F(Programs, ValueConditionsCompareTheMembersCells) {
  const std::string cube = SamplePath("staff.mdc");
  OpenCube open(session_, cube);
  const Program people = Program().Op(101, 100, 13);
  const Ids members = OnLevelBySql(cube, 100, 13);
  for (std::uint32_t year : {201u, 202u}) {
    SCOPED_TRACE(year);
    const Ids context{301, year};
    std::map<std::uint32_t, double> hours;  // members with a value
    for (std::uint32_t member : members) {
      const auto sum = SumBySql(cube, "hours_tenths", {{"person_id", member}, {"year_id", year}});
      if (sum.count) hours[member] = sum.sum / 10.0;
    }
    const auto keep = [&](auto condition) {
      Ids kept;
      for (std::uint32_t member : members)
        if (hours.count(member) && condition(hours[member])) kept.push_back(member);
      return kept;
    };
    const double v = 1500.0;
    const struct {
      std::uint8_t opcode;
      bool (*holds)(double, double);
    } comparisons[] = {{17, [](double a, double b) { return a > b; }},
                       {12, [](double a, double b) { return a < b; }},
                       {16, [](double a, double b) { return a >= b; }},
                       {13, [](double a, double b) { return a <= b; }},
                       {14, [](double a, double b) { return a == b; }}};
    for (const auto& c : comparisons) {
      SCOPED_TRACE(int{c.opcode});
      Program program = people;
      program.Op(27).Constant(Number(v)).Op(c.opcode).Op(141);
      EXPECT_EQ(Members(open.connection, program, context),
                keep([&](double h) { return c.holds(h, v); }));
    }
    Program between = people;
    between.Op(27)
        .Constant(Number(700))
        .Op(16)
        .Op(141)
        .Op(27)
        .Constant(Number(1450))
        .Op(13)
        .Op(141);
    EXPECT_EQ(Members(open.connection, between, context),
              keep([](double h) { return h >= 700 && h <= 1450; }));

    std::vector<double> sorted;
    for (const auto& [member, h] : hours) sorted.push_back(h);
    std::sort(sorted.begin(), sorted.end());
    for (std::int32_t n : {0, 1, 2, 3, 100}) {
      SCOPED_TRACE(n);
      for (const bool largest : {true, false}) {
        Program program = Program().Constant(Count(n)).Register(128, 8).Then(people);
        program.Op(27).Register(largest ? 143 : 144, 8);
        Ids expected;
        if (n > 0) {
          const std::size_t edge = std::min<std::size_t>(n, sorted.size()) - 1;
          const double last = largest ? sorted[sorted.size() - 1 - edge] : sorted[edge];
          expected = keep([&](double h) { return largest ? h >= last : h <= last; });
        }
        EXPECT_EQ(Members(open.connection, program, context), expected);
      }
    }
  }
}

// The members' cells are answered in the display currency of their measure.
TEST_F(Programs, ValueConditionsUseTheDisplayCurrency) {
  const std::string cube = SamplePath("sales.mdc");
  OpenCube open(session_, cube);
  ASSERT_EQ(zvdsSetDisplayCurrency(open.connection, 501, 601), ZVDS_OK);
  const Ids products = OnLevelBySql(cube, 200, 23);
  std::vector<double> dollars;
  for (std::uint32_t product : products)
    dollars.push_back(SumBySql(cube, "revenue_cents", {{"product_id", product}}).sum / 100.0 *
                      1.08);
  std::vector<double> sorted = dollars;
  std::sort(sorted.begin(), sorted.end());
  const double threshold = (sorted[4] + sorted[5]) / 2;
  Ids expected;
  for (std::size_t i = 0; i < products.size(); ++i)
    if (dollars[i] > threshold) expected.push_back(products[i]);
  Program program = Program().Op(101, 200, 23).Op(27).Constant(Number(threshold)).Op(17).Op(141);
  EXPECT_EQ(Members(open.connection, program, {501}), expected);
}

// The texts of the answer follow the option word; an advanced subset without levels, "110 1 0",
// has no members.
TEST_F(Programs, OptionWordChoosesTheTexts) {
  OpenCube open(session_, SamplePath("staff.mdc"));
  const auto program = Program().Op(101, 101, 12).Ended();
  EXPECT_EQ(
      RunProgram(open.connection, program, {}, 0x58000).texts,
      (std::vector<std::string>{"NORTH", "North team", "SOUTH", "South team", "TEMPS", "Temps"}));
  EXPECT_EQ(RunProgram(open.connection, program, {}, 0x40000).texts,
            (std::vector<std::string>{"North team", "South team", "Temps"}));
  const Answer empty = RunProgram(open.connection, Program().Op(110).Ended());
  EXPECT_EQ(empty.status, ZVDS_OK);
  EXPECT_TRUE(empty.ids.empty());
}

// A malformed program answers a clear status with an explanation, never a crash, and the answer
// record stays empty.
TEST_F(Programs, MalformedProgramsAreRefusedWithAReason) {
  OpenCube open(session_, SamplePath("staff.mdc"));
  const Program term = Program().Op(101, 100, 13);
  const Program name = Program().Op(121, 0).Op(1).Op(0);
  const struct {
    std::string what;
    Program program;
    std::uint16_t status;
  } cases[] = {
      {"union of one term", Program(term).Op(112), ZVDS_E_BAD_EXPRESSION},
      {"intersection of none", Program().Op(111), ZVDS_E_BAD_EXPRESSION},
      {"unknown opcode", Program(term).Op(200), ZVDS_E_BAD_EXPRESSION},
      {"two terms left", Program(term).Then(term), ZVDS_E_BAD_EXPRESSION},
      {"no term at all", Program(), ZVDS_E_BAD_EXPRESSION},
      {"ends on a value", Program(term).Op(27), ZVDS_E_BAD_EXPRESSION},
      {"keep without condition", Program(term).Then(term).Op(141), ZVDS_E_BAD_EXPRESSION},
      {"condition not complete", Program(term).Then(name).Op(141), ZVDS_E_BAD_EXPRESSION},
      {"text without match", Program(term).Op(122).Op(0), ZVDS_E_BAD_EXPRESSION},
      {"rule before text", Program(term).Then(name).Op(124).Op(2), ZVDS_E_BAD_EXPRESSION},
      {"unknown mode", Program(term).Op(121, 0).Op(3).Op(0), ZVDS_E_BAD_EXPRESSION},
      {"unknown rule", Program(term).Then(name).Op(122).Op(0).Op(124).Op(16),
       ZVDS_E_BAD_EXPRESSION},
      {"reserved operand", Program().Op(102, 100, 7), ZVDS_E_BAD_EXPRESSION},
      {"empty register", Program().Register(109, 3), ZVDS_E_BAD_EXPRESSION},
      {"register 16", Program(term).Register(108, 16), ZVDS_E_BAD_EXPRESSION},
      {"top N without count", Program(term).Op(27).Register(143, 8), ZVDS_E_BAD_EXPRESSION},
      {"top N of a constant", Program(term).Constant(Count(2)).Register(143, 8),
       ZVDS_E_BAD_EXPRESSION},
      {"storing a term", Program(term).Register(128, 8), ZVDS_E_BAD_EXPRESSION},
      {"comparing a term", Program(term).Op(27).Op(17), ZVDS_E_BAD_EXPRESSION},
      {"unknown category", Program().Op(102, 999, 0), ZVDS_E_NOT_FOUND},
      {"unknown root", Program().Op(101, 999, 0), ZVDS_E_NOT_FOUND},
      {"unknown level", Program().Op(101, 100, 999), ZVDS_E_NOT_FOUND},
      {"category as level", Program().Op(101, 100, 101), ZVDS_E_NOT_FOUND},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ZVDS_QX answer{};
    const auto program = c.program.Ended();
    EXPECT_EQ(zvdsQueryEx(open.connection, nullptr, program.data(), 0x58000, nullptr, &answer),
              c.status);
    EXPECT_NE(Explanation(open.connection).find("byte"), std::string::npos)
        << Explanation(open.connection);
    EXPECT_EQ(answer.allocation, nullptr);
  }
  // No closing bytes within the longest program read.
  std::vector<std::uint8_t> endless(zvds::kMaxProgramBytes, 110);
  ZVDS_QX answer{};
  EXPECT_EQ(zvdsQueryEx(open.connection, nullptr, endless.data(), 0x58000, nullptr, &answer),
            ZVDS_E_BAD_EXPRESSION);
  const std::uint32_t unknown_context[] = {999, 0};
  const auto ok = term.Ended();
  EXPECT_EQ(zvdsQueryEx(open.connection, unknown_context, ok.data(), 0x58000, nullptr, &answer),
            ZVDS_E_NOT_FOUND);
}

// The work of a program is bounded: one that would pass the limit stops with a reason instead of
// running on (here a low limit; the server's own is 2^27 steps).
TEST_F(Programs, WorkIsBounded) {
  zvds::CubeModel model;
  std::string explanation;
  ASSERT_EQ(zvds::LoadCubeFile(SamplePath("staff.mdc"), model, explanation), ZVDS_OK);
  Program program = Program().Op(101, 100, 0);
  for (int i = 0; i < 20; ++i) program.Op(151, 100, 0).Find("*a*", 2, true).Op(112);
  const auto bytes = program.Ended();
  zvds::ProgramRequest request;
  request.program = bytes.data();
  request.length = bytes.size();
  std::vector<std::uint32_t> members;
  EXPECT_EQ(zvds::RunProgram(model, request, members, explanation), ZVDS_OK) << explanation;
  request.work_limit = 1000;
  EXPECT_EQ(zvds::RunProgram(model, request, members, explanation), ZVDS_E_BAD_EXPRESSION);
  EXPECT_NE(explanation.find("more than 1000 steps"), std::string::npos) << explanation;
}

}  // namespace
