// zvxl end to end on a big dimension: a root with one child for every 16 leaves, at 65 536 and
// 262 144 leaves. A new process opens the cube and lays out its default crosstab (`attach`: the
// root and its 4 096 or 16 384 children on the rows, each row label asking whether the next is its
// child for the bold drill-up cue), and another does the same and then drills up the root (its
// children leave the rows). The baseline is the data server's own work for the same labels and
// cells in this process: opening the cube, listing the root's children with their codes and
// labels, answering the crosstab's cells, closing it. Layout and drill should cost a steady
// multiple of the baseline at both sizes; a walk of the tree for each label makes the multiple
// grow with the dimension.
//
// The navigator's steps at 16 384 and 65 536 leaves: each step's processor time is that of a zvxl
// process that opens the navigator and takes the step beyond one that opens it and leaves. Find
// all searches the leaves in groups of 16 (half of them match); the other steps work a root whose
// leaves are its own children, all on the rows: its tree's expand, the dimension line's list of
// it, a rank of the rows, a drill up and down of the root, and Hide Selected and Unselected of
// half the rows, selected with Shift+PageDown (whose own time is given too, and again with facts
// for two leaves in three and the rows suppressed). A step should cost about four times as much at
// four times the leaves.
//
// The pages after Drill Down to Lowest Level, at 16 384, 65 536 and 262 144 leaves with a fact
// on every leaf: the drill (beyond opening the navigator), then half the rows selected a page at
// a time, a rank of the rows by the first column, unsorted and sorted (each beyond the drill),
// Hide Selected of the half (beyond its selection) and Undo of the hide (beyond the hide); the
// selection, the hide and the undo again in a report ranked by the first column, its rows as they
// were and sorted by their ordinals. With
// ZVXL_BEFORE naming another build's zvxl, each is measured with it too, in the same run. Each
// process of these steps is the lowest of five runs. The drill again with zvxl's processes in
// 4 KiB pages only (small_pages:1), as every size then pays the same for each page it first
// writes. A report ranked with its ordinals sorted the other way (descending) is measured for its
// Hide Selected too.
//
// Big groups, at the same sizes: the leaves in groups of 16 384 under the root, Drill Down to
// Lowest Level on the root and Edit/Delete/Level of what it shows (beyond the drill); and the
// leaves in 16 groups, each drilled on the worksheet in turn from the last up (beyond the layout),
// and the last of those drills alone (beyond the other 15), which at 65 536 leaves and more makes
// the crosstab longer than the worksheet (the box says there is too much data to write). Then
// Delete Level of the leaves in reports on two dimensions, each after Drill Down to Lowest Level
// (beyond the report): the big dimension on the rows and another as big on the columns, both
// leaf levels deleted from a data cell; a dimension of four leaves nested outside the big one on
// the rows (each of its labels holds the leaves), and nested inside it (each leaf holds its
// labels).
//
// The filter bar: the first popup of the filter line's flat dimension (the root's own 4 095,
// 16 383 or 65 535 children, a dimension kept off the crosstab), beyond the layout, and a second
// popup beyond the first. `refresh` after the cube file changed, at 16 384, 65 536 and 262 144
// leaves in groups of 16, with four workbooks on the cube (each report drilled up to the root),
// beyond a refresh of the unchanged file. With ZVXL_BEFORE, each with that program too.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "zvds/zvds.h"
#include "zvxl_process.h"

namespace {

using zvxl_process::Fail;

constexpr std::uint32_t kRoot = 60, kSideRoot = 61, kSide = 62, kRevenue = 64;
constexpr std::uint32_t kFirstChild = 100, kLeavesPerChild = 16;

// @CHILDREN@ children of the root, @LEAVES@ leaves each (none: the children are the leaves),
// named Even and Odd by turns; a second dimension of one child; one measure and a fact for each
// leaf of the big dimension, or with @SPREAD@ 1 for each of two leaves in three. The facts differ
// from leaf to leaf (a rank's sort meets few ties, as in a real cube), with two decimals.
constexpr const char* kCubeSql = R"sql(
INSERT INTO cube (label, stamp) VALUES ('Big dimension', 1);
INSERT INTO dimension (id, position, code, label, measures, fact_column) VALUES
  (2, 1, 'BIG', 'Big', 0, 'big_id'), (3, 2, 'SIDE', 'Side', 0, 'side_id'),
  (5, 3, 'MEAS', 'Measures', 1, NULL);
INSERT INTO level (id, dimension_id, depth, code, label) VALUES
  (20, 2, 0, 'B0', 'B0'), (21, 2, 1, 'B1', 'B1'), (22, 2, 2, 'B2', 'B2'),
  (30, 3, 0, 'S0', 'S0'), (31, 3, 1, 'S1', 'S1'), (50, 5, 0, 'M0', 'M0'), (51, 5, 1, 'M1', 'M1');
INSERT INTO category (id, dimension_id, parent_id, level_id, code, label) VALUES
  (60, 2, NULL, 20, 'ALL', 'All'), (61, 3, NULL, 30, 'SIDE', 'Side'), (62, 3, 61, 31, 'S1', 'S1'),
  (63, 5, NULL, 50, 'MEAS', 'Measures'), (64, 5, 63, 51, 'REV', 'Revenue');
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < @CHILDREN@ - 1)
INSERT INTO category (id, dimension_id, parent_id, position, level_id, code, label)
SELECT 100 + i, 2, 60, i, 21, 'G' || i, 'Group ' || i FROM n;
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < @CHILDREN@ * @LEAVES@ - 1)
INSERT INTO category (id, dimension_id, parent_id, position, level_id, code, label)
SELECT 1000000 + i, 2, 100 + i / @LEAVES@, i % @LEAVES@, 22, 'L' || i,
  CASE i % 2 WHEN 0 THEN 'Even ' ELSE 'Odd ' END || i FROM n WHERE @LEAVES@ > 0;
INSERT INTO measure (category_id, value_kind, fact_column) VALUES (64, 3, 'revenue');
CREATE TABLE fact (big_id INTEGER, side_id INTEGER, revenue REAL);
INSERT INTO fact SELECT id, 62, 1 + id * 7919 % 1000003 / 100.0 FROM category
WHERE dimension_id = 2 AND id >= CASE @LEAVES@ WHEN 0 THEN 100 ELSE 1000000 END
  AND (@SPREAD@ = 0 OR id % 3 <> 0);
)sql";

// Added to the cube above for the steps on two dimensions: the side dimension as big as the big
// one (as many leaves, in groups of @LEAVES@ in place of S1, each leaf's fact on one of them), and
// a fourth dimension of four leaves, the facts spread over them by turns.
constexpr const char* kTwoDimensionsSql = R"sql(
INSERT INTO dimension (id, position, code, label, measures, fact_column) VALUES
  (6, 4, 'INNER', 'Inner', 0, 'inner_id');
INSERT INTO level (id, dimension_id, depth, code, label) VALUES
  (32, 3, 2, 'S2', 'S2'), (40, 6, 0, 'I0', 'I0'), (41, 6, 1, 'I1', 'I1');
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < @CHILDREN@ - 1)
INSERT INTO category (id, dimension_id, parent_id, position, level_id, code, label)
SELECT 5000000 + i, 3, 61, i, 31, 'H' || i, 'Side group ' || i FROM n;
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < @CHILDREN@ * @LEAVES@ - 1)
INSERT INTO category (id, dimension_id, parent_id, position, level_id, code, label)
SELECT 6000000 + i, 3, 5000000 + i / @LEAVES@, i % @LEAVES@, 32, 'SL' || i, 'Side ' || i FROM n;
INSERT INTO category (id, dimension_id, parent_id, position, level_id, code, label) VALUES
  (70, 6, NULL, 0, 40, 'INNER', 'Inner'), (71, 6, 70, 0, 41, 'I0', 'Inner 0'),
  (72, 6, 70, 1, 41, 'I1', 'Inner 1'), (73, 6, 70, 2, 41, 'I2', 'Inner 2'),
  (74, 6, 70, 3, 41, 'I3', 'Inner 3');
ALTER TABLE fact ADD COLUMN inner_id INTEGER;
UPDATE fact SET side_id = 6000000 + big_id - 1000000, inner_id = 71 + big_id % 4;
DELETE FROM category WHERE id = 62;
)sql";

double ChildSeconds() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double SelfSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

class BigCube {
public:
  // `more` is SQL added to the cube's, its names replaced as the cube's are.
  explicit BigCube(std::uint32_t children, std::uint32_t leaves = kLeavesPerChild,
                   bool spread = false, const std::string& more = "")
      : children_(children) {
    std::string sql = kCubeSql + more;
    for (const auto& [name, value] :
         {std::pair{"@CHILDREN@", children}, {"@LEAVES@", leaves}, {"@SPREAD@", spread ? 1u : 0u}})
      for (std::size_t at; (at = sql.find(name)) != std::string::npos;)
        sql.replace(at, std::string_view(name).size(), std::to_string(value));
    cube_ = scratch_.MakeCube("big.mdc", sql);
    handle_ = zvdsInitialEx(0, init_answer_);
    for (std::uint32_t row = 0; row <= children; ++row)
      for (const std::uint32_t column : {kSideRoot, kSide})
        for (const std::uint32_t id : {row == 0 ? kRoot : kFirstChild + row - 1, column}) {
          expressions_.push_back(28);
          for (int b = 0; b < 4; ++b)
            expressions_.push_back(static_cast<std::uint8_t>(id >> 8 * b));
        }
    // Each cell's two categories, then its end.
    std::vector<std::uint8_t> cells;
    for (std::size_t i = 0; i < expressions_.size(); i += 10) {
      cells.insert(cells.end(), expressions_.begin() + i, expressions_.begin() + i + 10);
      cells.insert(cells.end(), {27, 1});
    }
    expressions_ = std::move(cells);
  }
  ~BigCube() { zvdsFinal(handle_); }

  // The data server's own work for the layout's labels and cells.
  void Server() {
    ZVDS_CUBE_INFO info{};
    ZVDS_OPEN_ANSWER answer{};
    const std::uint16_t connection =
        zvdsOpenEx(handle_, cube_.c_str(), 0, 0, nullptr, nullptr, 0, 0, 0, &info, &answer);
    if (!connection) Fail("The data server did not open the cube.");
    std::uint8_t program[] = {100, kRoot, 0, 0, 0, 150, kRoot, 0, 0, 0, 112, 1, 0};
    ZVDS_QX children{};
    if (zvdsQueryEx(connection, nullptr, program, 0x58000, nullptr, &children) != ZVDS_OK ||
        children.count != children_)
      Fail("The data server did not list the root's children.");
    const std::uint32_t count = (children_ + 1) * 2;
    std::vector<ZVDS_RESULT> results(count);
    const std::uint32_t context[] = {kRevenue, 0};
    if (zvdsXQuery(connection, context, expressions_.data(), count, 0, results.data(), nullptr,
                   nullptr, 0) != ZVDS_OK)
      Fail("The data server refused the cells.");
    zvdsDestroyAllocatedObject(connection, ZVDS_OBJECT_QUERY_ANSWER, &children);
    zvdsDestroyAllocatedObject(connection, ZVDS_OBJECT_OPEN_ANSWER, &answer);
    zvdsClose(connection);
  }

  // zvxl opening the cube and laying out its crosstab, then `then`; what it printed.
  std::string Zvxl(const std::string& then, const std::string& lines = "",
                   const std::string& program = ZVXL_PROGRAM) {
    return scratch_.Zvxl(cube_, then, lines, program);
  }

  // The rows zvxl shows after the layout, and after the drill up: the root and its children,
  // then the root alone.
  void Check() {
    const auto rows = [](const std::string& shown) {
      return std::count(shown.begin(), shown.end(), '\n');
    };
    const auto laid_out = rows(Zvxl("; show"));
    const auto drilled = rows(Zvxl(std::string("; ") + kDrill + "; show"));
    if (laid_out - drilled != children_) Fail("The drill up left other rows than the root's.");
  }

  static constexpr const char* kDrill = "drill A2";

  const std::string& File() const { return cube_; }
  const std::string& Folder() const { return scratch_.Folder(); }
  const std::string& Home() const { return scratch_.Home(); }

private:
  std::uint32_t children_;
  zvxl_process::Scratch scratch_;
  std::string cube_;
  std::vector<std::uint8_t> expressions_;
  std::uint8_t init_answer_[ZVDS_INIT_ANSWER_SIZE] = {};
  std::uint32_t handle_ = 0;
};

// Processor times (the machine is shared): the data server's in this process, zvxl's of its
// finished processes. The drill's is the second run's time beyond the first's.
void BM_BigDimension_OverDataServer(benchmark::State& state) {
  // Made and let go within the run: the data server is still whole when the cube is closed.
  BigCube cube(static_cast<std::uint32_t>(state.range(0)) / kLeavesPerChild);
  cube.Check();
  double server = 0, attach = 0, attach_and_drill = 0;
  for (auto _ : state) {
    double start = SelfSeconds();
    cube.Server();
    server += SelfSeconds() - start;
    start = ChildSeconds();
    cube.Zvxl("");
    attach += ChildSeconds() - start;
    start = ChildSeconds();
    cube.Zvxl(std::string("; ") + BigCube::kDrill);
    attach_and_drill += ChildSeconds() - start;
  }
  const auto per_pass = [](double seconds) {
    return benchmark::Counter(seconds * 1e3, benchmark::Counter::kAvgIterations);
  };
  const double drill = std::max(attach_and_drill - attach, 0.0);
  state.counters["server_ms"] = per_pass(server);
  state.counters["attach_ms"] = per_pass(attach);
  state.counters["drill_up_ms"] = per_pass(drill);
  state.counters["attach_ratio"] = attach / server;
  state.counters["drill_up_ratio"] = drill / server;
}

}  // namespace

// A navigator step: the lines it takes after `navigator`, on which cube, and the lines of the
// run it is measured beyond.
struct NavigatorStep {
  const char* name;
  bool grouped;  // the leaves in groups of 16, not the root's own children
  std::string lines, before;
  // Facts for two leaves in three, and the rows suppressed (the others without facts).
  bool suppressed = false;
};

// Half the rows of the flat cube selected from the first child down, a page at a time.
std::string SelectHalf(std::uint32_t leaves) {
  std::string lines = "> cell 2 0\n";
  for (std::uint32_t row = 0; row < leaves / 2; row += 24) lines += "> key Shift+PageDown\n";
  return lines;
}

std::vector<NavigatorStep> NavigatorSteps(std::uint32_t leaves) {
  const std::string leave = "> key Esc\n", drop = "> [Navigator] key Esc\n> no\n";
  const std::string select = SelectHalf(leaves);
  return {
      {"find_all", true,
       "> menu \"Explore/Subsets/Find...\"\n> [Find in Cube] type 1207 \"Even\"\n"
       "> click 1231\n> click 2\n> [Navigator] key Esc\n",
       leave},
      {"tree_expand", false, "> tree 753 expand \"All\"\n" + leave, leave},
      {"line_flyout", false, "> line open 1\n" + leave, leave},
      {"rank", false, "> cell 1 1\n> menu \"Explore/Rank...\"\n> [Rank] ok\n" + drop, leave},
      {"drill_down_up", false, "> dblclick 1 0\n> dblclick 1 0\n" + drop, leave},
      {"select_half", false, select + leave, leave},
      {"hide_selected", false, select + "> menu \"View/Hide/Selected Categories\"\n" + drop,
       select + leave},
      {"hide_unselected", false, select + "> menu \"View/Hide/Unselected Categories\"\n" + drop,
       select + leave},
      {"select_half_suppressed", false, select + leave, leave, true},
  };
}

// Processor time of zvxl's finished processes: the step's run beyond the run it is measured
// beyond, once (the slowest steps take minutes before their repair).
void BM_NavigatorStep(benchmark::State& state) {
  const auto leaves = static_cast<std::uint32_t>(state.range(0));
  const NavigatorStep step = NavigatorSteps(leaves).at(static_cast<std::size_t>(state.range(1)));
  BigCube cube(step.grouped ? leaves / kLeavesPerChild : leaves - 1,
               step.grouped ? kLeavesPerChild : 0, step.suppressed);
  state.SetLabel(step.name);
  const std::string then = step.suppressed ? "; properties +suppress-rows" : "";
  double seconds = 0;
  for (auto _ : state) {
    double start = ChildSeconds();
    cube.Zvxl(then, "navigator\n" + step.before);
    const double before = ChildSeconds() - start;
    start = ChildSeconds();
    cube.Zvxl(then, "navigator\n" + step.lines);
    seconds += ChildSeconds() - start - before;
  }
  state.counters["step_ms"] =
      benchmark::Counter(std::max(seconds, 0.0) * 1e3, benchmark::Counter::kAvgIterations);
}

// A step after Drill Down to Lowest Level on the root of the leaves in groups: its lines, and the
// lines of the run it is measured beyond.
struct PageStep {
  std::string name;
  std::string lines, before;
};

std::vector<PageStep> PageSteps(std::uint32_t leaves) {
  const std::string drill = "> cell 1 0\n> menu \"Explore/Drill Down to Lowest Level\"\n";
  const std::string leave = "> [Navigator] key Esc\n> no\n";
  // The dialog sorts the ordinals ascending unless told otherwise.
  const auto rank = [](const std::string& sort) {
    return "> cell 1 1\n> menu \"Explore/Rank...\"\n> [Rank] select \"Sort ordinals:\" " + sort +
           "\n> ok\n";
  };
  const std::string unsorted_rank = rank("None"), sorted_rank = rank("Ascending");
  const std::string descending_rank = rank("Descending");
  const std::string select = SelectHalf(leaves);
  const std::string hide = "> menu \"View/Hide/Selected Categories\"\n";
  const std::string undo = "> menu \"Edit/Undo\"\n";
  // The selection, its hide and the undo of that, in a report as drilled or also ranked.
  const auto select_hide_undo = [&](const std::string& name, const std::string& report) {
    return std::vector<PageStep>{
        {name + "select_half", report + select + leave, report + leave},
        {name + "hide_selected", report + select + hide + leave, report + select + leave},
        {name + "undo", report + select + hide + undo + leave, report + select + hide + leave},
    };
  };
  std::vector<PageStep> steps = {
      {"drill_to_lowest", drill + leave, "> key Esc\n"},
      {"rank", drill + unsorted_rank + leave, drill + leave},
      {"sorted_rank", drill + sorted_rank + leave, drill + leave},
  };
  const std::pair<std::string, std::string> reports[] = {
      {"", drill}, {"ranked_", drill + unsorted_rank}, {"sorted_", drill + sorted_rank}};
  for (const auto& [name, report] : reports) {
    const auto more = select_hide_undo(name, report);
    steps.insert(steps.end(), more.begin(), more.end());
  }
  steps.push_back(select_hide_undo("descending_", drill + descending_rank)[1]);
  return steps;
}

constexpr int kPageRuns = 5;

// While it stands, the processes started get no huge pages (the setting passes to children): each
// 4 KiB page a step first writes then costs the same at every size. zvxl's heap starts with 64 MiB
// in huge pages, whose first write costs a fraction of small pages' in a virtual machine; a step
// that fits its fresh memory there at the smaller sizes and not at the largest seems to grow
// faster than its work does.
class SmallPagesOnly {
public:
  explicit SmallPagesOnly(bool on) : on_(on) {
    if (on_ && prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0) != 0) Fail("Huge pages cannot be turned off.");
  }
  ~SmallPagesOnly() {
    if (on_) prctl(PR_SET_THP_DISABLE, 0, 0, 0, 0);
  }
  SmallPagesOnly(const SmallPagesOnly&) = delete;
  SmallPagesOnly& operator=(const SmallPagesOnly&) = delete;

private:
  bool on_;
};

// What a zvxl process runs after the layout: commands (`then`), then the script `lines`.
struct ZvxlRun {
  std::string then, lines;
};

// Processor time of a step in zvxl's processes: the lowest of `runs` runs with the step beyond
// the lowest of as many without it, the two taken in turn. On a shared machine a run is
// only ever slowed, at 262 144 leaves by as much as a step costs, and in spells that would
// otherwise fall on one of the two only.
// `run(with_step, program)` runs the processes of one of the two.
template <class Run>
double LowestStepSeconds(const Run& run, const std::string& program, int runs) {
  const auto seconds = [&](bool with_step) {
    const double start = ChildSeconds();
    run(with_step, program);
    return ChildSeconds() - start;
  };
  double with = std::numeric_limits<double>::max(), without = with;
  for (int round = 0; round < runs; ++round) {
    with = std::min(with, seconds(true));
    without = std::min(without, seconds(false));
  }
  return std::max(with - without, 0.0);
}

// The step's milliseconds (step_ms) and, with ZVXL_BEFORE naming another build's zvxl, the same
// with that program, in the same run (before_ms); for a run that takes the step `times` times, a
// step's share.
template <class Run>
void MeasureStepOf(benchmark::State& state, const Run& run, int runs, int times = 1) {
  const char* before_program = std::getenv("ZVXL_BEFORE");
  double after = 0, before = 0;
  for (auto _ : state) {
    if (before_program) before += LowestStepSeconds(run, before_program, runs);
    after += LowestStepSeconds(run, ZVXL_PROGRAM, runs);
  }
  const auto per_pass = [times](double seconds) {
    return benchmark::Counter(seconds * 1e3 / times, benchmark::Counter::kAvgIterations);
  };
  state.counters["step_ms"] = per_pass(after);
  if (before_program) state.counters["before_ms"] = per_pass(before);
}

void MeasureStep(benchmark::State& state, BigCube& cube, const ZvxlRun& with_step,
                 const ZvxlRun& without_step, int runs = kPageRuns, int times = 1) {
  MeasureStepOf(
      state,
      [&](bool with, const std::string& program) {
        const ZvxlRun& what = with ? with_step : without_step;
        cube.Zvxl(what.then, what.lines, program);
      },
      runs, times);
}

// Processor time of the step in zvxl's processes, as BM_NavigatorStep measures it but each
// process the lowest of kPageRuns; with ZVXL_BEFORE, the same with that program. With
// small_pages 1, zvxl's processes run in 4 KiB pages only (SmallPagesOnly).
void BM_NavigatorPage(benchmark::State& state) {
  const auto leaves = static_cast<std::uint32_t>(state.range(0));
  const PageStep step = PageSteps(leaves).at(static_cast<std::size_t>(state.range(1)));
  BigCube cube(leaves / kLeavesPerChild);
  state.SetLabel(step.name);
  const SmallPagesOnly small_pages(state.range(2) != 0);
  MeasureStep(state, cube, {"", "navigator\n" + step.lines}, {"", "navigator\n" + step.before});
}

constexpr std::uint32_t kBigGroup = 16384, kSheetGroups = 16;
// The slowest of these steps took half a minute a process before their repair.
constexpr int kBigGroupRuns = 3;

// The worksheet's drills of the first `count` of the 16 groups' rows, from the last group up, so
// that each drilled row's address stays as the layout wrote it (the root in A2, the groups from
// A3 on).
std::string SheetDrills(std::uint32_t count) {
  std::string then;
  for (std::uint32_t i = 0; i < count; ++i)
    then += "; drill A" + std::to_string(2 + kSheetGroups - i);
  return then;
}

// Reports on two dimensions whose leaf level Edit/Delete/Level deletes, each after Drill Down to
// Lowest Level: a data cell's (the big dimension on the rows, the side dimension as big on the
// columns, both drilled; a data cell's Delete Level deletes both leaf levels); the fourth
// dimension placed before the big one on the rows and drilled, so that each of its five labels
// holds the big dimension's leaves (they all go); and the fourth dimension placed below every
// row label and drilled, so that each leaf holds its five labels (one copy stays). What the
// navigator runs, and the lines of the Delete Level after it.
struct TwoDimensions {
  const char* name;
  std::string report, delete_level;
};

std::vector<TwoDimensions> TwoDimensionReports() {
  const std::string drill = "> menu \"Explore/Drill Down to Lowest Level\"\n";
  const std::string delete_level = "> menu \"Edit/Delete/Level\"\n";
  return {
      {"delete_level_both_axes", "navigator\n> cell 1 1\n" + drill,
       "> [Navigator] cell 3 3\n" + delete_level},
      {"delete_level_nested_leaves",
       "navigator\n> drag line 4 to 1 0 1\n> [Navigator] cell 1 0\n" + drill +
           "> [Navigator] cell 1 1\n" + drill,
       "> [Navigator] cell 3 1\n" + delete_level},
      {"delete_level_over_nested",
       "navigator\n> cell 1 0\n" + drill + "> [Navigator] drag line 4 to 3 0 3\n" +
           "> [Navigator] cell 3 1\n" + drill,
       "> [Navigator] cell 3 0\n" + delete_level},
  };
}

// Steps on big groups: Drill Down to Lowest Level on a root of groups of 16 384 leaves (beyond
// opening the navigator) and Edit/Delete/Level of the leaves it shows (beyond the drill); the
// worksheet's drill of each of 16 groups in turn (beyond the layout) and the last of them alone
// (beyond the other 15); from step 4 on, Delete Level in the reports on two dimensions (beyond
// the report). Each process the lowest of kBigGroupRuns, from step 4 on of kPageRuns (the step is
// a tenth of its process, and a busy spell in either of the two runs shows in the difference);
// with ZVXL_BEFORE, that program too.
void BM_BigGroups(benchmark::State& state) {
  const auto leaves = static_cast<std::uint32_t>(state.range(0));
  const auto step = state.range(1);
  const bool sheet = step == 2 || step == 3;
  const bool two_dimensions = step >= 4;
  BigCube cube(sheet ? kSheetGroups : leaves / kBigGroup, sheet ? leaves / kSheetGroups : kBigGroup,
               false, two_dimensions ? kTwoDimensionsSql : "");
  const std::string drill = "navigator\n> cell 1 0\n> menu \"Explore/Drill Down to Lowest Level\"\n";
  const std::string leave = "> [Navigator] key Esc\n> no\n";
  const std::string delete_level = "> [Navigator] cell 3 0\n> menu \"Edit/Delete/Level\"\n";
  switch (step) {
    case 0:
      state.SetLabel("drill_to_lowest");
      MeasureStep(state, cube, {"", drill + leave}, {"", "navigator\n> key Esc\n"}, kBigGroupRuns);
      break;
    case 1:
      state.SetLabel("delete_level");
      MeasureStep(state, cube, {"", drill + delete_level + leave}, {"", drill + leave},
                  kBigGroupRuns);
      break;
    case 2:
      state.SetLabel("sheet_drills");
      MeasureStep(state, cube, {SheetDrills(kSheetGroups), ""}, {"", ""}, kBigGroupRuns);
      break;
    case 3:
      state.SetLabel("sheet_last_drill");
      MeasureStep(state, cube, {SheetDrills(kSheetGroups), ""}, {SheetDrills(kSheetGroups - 1), ""},
                  kBigGroupRuns);
      break;
    default: {
      const TwoDimensions report = TwoDimensionReports().at(static_cast<std::size_t>(step - 4));
      state.SetLabel(report.name);
      MeasureStep(state, cube, {"", report.report + report.delete_level + leave},
                  {"", report.report + leave}, kPageRuns);
      break;
    }
  }
}

// The filter line's popup of a flat dimension of `leaves` - 1 categories below its root, listed
// whole: step 0 the first popup (beyond the layout), step 1 a second one (beyond the first). The
// big dimension is moved behind the other two, so that the crosstab lays out the small ones and
// the big one is the filter line's third popup. A popup is a small part of its process: each is
// taken on kPopupSheets worksheets of the process (each worksheet's filter line has popups of its
// own), and the figure is one popup's share.
void BM_FilterPopup(benchmark::State& state) {
  constexpr int kPopupSheets = 8, kPopupRuns = 5;
  const auto leaves = static_cast<std::uint32_t>(state.range(0));
  BigCube cube(leaves - 1, 0, false, "UPDATE dimension SET position = position + 10 WHERE id = 2;");
  const std::string popup = "; context 3";
  const std::string listed = cube.Zvxl(popup);
  if (std::count(listed.begin(), listed.end(), '\n') < leaves - 1)
    Fail("The popup did not list the dimension's categories.");
  const auto on_every_sheet = [&](const std::string& then) {
    std::string all = then;
    for (int i = 1; i < kPopupSheets; ++i)
      all += "; sheet S" + std::to_string(i) + "; attach" + then;
    return all;
  };
  const bool second = state.range(1) != 0;
  state.SetLabel(second ? "second_popup" : "first_popup");
  MeasureStep(state, cube, {on_every_sheet(second ? popup + popup : popup), ""},
              {on_every_sheet(second ? popup : ""), ""}, kPopupRuns, kPopupSheets);
}

constexpr int kRefreshWorkbooks = 4;

// `refresh` with kRefreshWorkbooks workbooks open on the cube (each saved with its report drilled
// up to the root, so that the reports are small and the cube's reading stands out), after the cube
// file changed (its modification time moved on), beyond a refresh of the file unchanged. The file
// is changed once the workbooks are loaded, which the marker workbook's save tells.
void BM_RefreshChangedCube(benchmark::State& state) {
  const auto leaves = static_cast<std::uint32_t>(state.range(0));
  BigCube cube(leaves / kLeavesPerChild);
  // The scratch folder's paths hold no blank or quotation mark.
  std::string loads;
  for (int i = 0; i < kRefreshWorkbooks; ++i) {
    const std::string book = cube.Folder() + "/book" + std::to_string(i) + ".zvw";
    cube.Zvxl(std::string("; ") + BigCube::kDrill + "; save " + book);
    loads += "load " + book + "\\n";
  }
  const std::string cube_file = "'" + cube.File() + "'", marker = cube.Folder() + "/marker.zvw";
  const std::string touch =
      "touch -d @$(( $(stat -c %Y " + cube_file + ") + 3600 )) " + cube_file + "; ";
  const auto run = [&](bool changed, const std::string& program) {
    std::filesystem::remove(marker);
    const std::string command = "( printf '" + loads + "save " + marker + "\\n'; while [ ! -e '" +
                                marker + "' ]; do sleep 0.05; done; " + (changed ? touch : "") +
                                "printf 'refresh\\n' ) | ZVXL_HOME='" + cube.Home() + "' '" +
                                program + "' - >'" + cube.Folder() + "/out.txt' 2>&1";
    const int status = std::system(command.c_str());
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) Fail("zvxl failed: " + command);
  };
  MeasureStepOf(state, run, kBigGroupRuns);
}

BENCHMARK(BM_BigDimension_OverDataServer)
    ->ArgName("leaves")
    ->Arg(65536)
    ->Arg(262144)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

BENCHMARK(BM_NavigatorStep)
    ->ArgNames({"leaves", "step"})
    ->ArgsProduct({{16384, 65536}, {0, 1, 2, 3, 4, 5, 6, 7, 8}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

BENCHMARK(BM_NavigatorPage)
    ->ArgNames({"leaves", "step", "small_pages"})
    ->ArgsProduct({{16384, 65536, 262144}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, {0}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The drill, whose fresh memory lies in the heap's huge pages at the smaller sizes, again in
// small pages only.
BENCHMARK(BM_NavigatorPage)
    ->ArgNames({"leaves", "step", "small_pages"})
    ->ArgsProduct({{16384, 65536, 262144}, {0}, {1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

BENCHMARK(BM_BigGroups)
    ->ArgNames({"leaves", "step"})
    ->ArgsProduct({{16384, 65536, 262144}, {0, 1, 2, 3, 4, 5, 6}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// A category holds at most 65 535 children.
BENCHMARK(BM_FilterPopup)
    ->ArgNames({"leaves", "step"})
    ->ArgsProduct({{4096, 16384, 65536}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

BENCHMARK(BM_RefreshChangedCube)
    ->ArgName("leaves")
    ->Arg(16384)
    ->Arg(65536)
    ->Arg(262144)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
