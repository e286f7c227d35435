/*
 * Extracts parts of the sales cube into files of their own and opens them as cubes. The tests
 * compare values, stamp, permissions and drill lists with those of the parent or with SQL over the
 * new file, and check that a refused or failed extraction leaves the target alone. Most share a
 * fixture that holds a session and the open parent; the tests that need an altered copy or a
 * remote server open their own. An extraction takes a list of category ids ended by 0 and a
 * parameter block, and its target lies in a folder under ZVXL_HOME.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cell_fixture.h"
#include "win/home_testing.h"
#include "win/profile.h"
#include "zvds/zvds.h"
#include "zvds/zvds_testing.h"
#include "zvds_fixture.h"

namespace {

using namespace zvds_test;

constexpr std::uint32_t k2023 = 101, k2024 = 102, k2024Q1 = 107, kEurope = 301, kNorway = 303,
                        kCanada = 305, kOnline = 402, kMeasures = 500, kRevenue = 501,
                        kMargin = 504;

// Type 4, version 1: user mark 1 and a string.
std::vector<std::uint8_t> ExtractionBlock(const std::string& text, std::uint8_t type = 4) {
  // The four leading zeros keep room for the length, which is known only once the text and the
  // closing 201 are in place.
  std::vector<std::uint8_t> block = {0, 0, 0, 0, 200, type, 210, 1, 1, 204,
                                     static_cast<std::uint8_t>(text.size())};
  for (char c : text) block.push_back(static_cast<std::uint8_t>(c));
  block.push_back(201);
  // Only the lowest length byte is filled in, so the text may have at most 243 characters. "Sales"
  // gives 11 + 5 + 1 = 17.
  block[3] = static_cast<std::uint8_t>(block.size());
  return block;
}

// Creates the folder on first use and leaves a file already there untouched, so a test that needs
// a new file must pick a name no other test writes. ZVXL_HOME must be set, as a path cannot be
// made from a null pointer.
std::string Target(const std::string& name) {
  const auto folder = std::filesystem::path(std::getenv("ZVXL_HOME")) / "extracts";
  std::filesystem::create_directories(folder);
  return (folder / name).string();
}

std::string Bytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

class Subcubes : public ::testing::Test {
protected:
  Subcubes() : parent_(session_, SamplePath("sales.mdc")) {}
  // The check sits here and not in the constructor because a fatal assertion returns from its
  // function, which a constructor does not allow. A test body is skipped when it fails.
  void SetUp() override { ASSERT_NE(parent_.connection, 0) << Explanation(0); }

  // Takes the ids by value so that the closing 0 can be added here; callers pass the bare
  // categories.
  std::uint16_t Extract(const std::string& path, std::vector<std::uint32_t> ids,
                        const std::vector<std::uint8_t>& block = ExtractionBlock("Sales")) {
    ids.push_back(0);
    return zvdsExtractSubcubeEx(parent_.connection, path.c_str(), ids.data(), block.data());
  }

  // Must stay declared before parent_, which is built from it and has to be destroyed first.
  Session session_;
  OpenCube parent_;
};

TEST_F(Subcubes, ExtractedCubeHoldsTheSliceWithTheParentsValues) {
  const std::string path = Target("europe-2024.mdc");
  ASSERT_EQ(Extract(path, {k2024, kEurope, kOnline, kMargin}), ZVDS_OK)
      << Explanation(parent_.connection);
  OpenCube part(session_, path);
  ASSERT_NE(part.connection, 0) << Explanation(0);
  EXPECT_EQ(std::uint32_t{part.info.flags} & ZVDS_CUBE_SUBCUBE, ZVDS_CUBE_SUBCUBE);
  char parent_name[512];
  ASSERT_EQ(zvdsGetText(part.connection, part.info.parent_text_id, ZVDS_TEXT_FORMAT, parent_name,
                        sizeof parent_name - 1),
            ZVDS_OK);
  EXPECT_EQ(std::string(parent_name), SamplePath("sales.mdc"));
  // The chosen categories are the roots; the measures root keeps the margin and its operands.
  EXPECT_EQ(part.answer.roots[0].category_id, k2024);
  EXPECT_EQ(part.answer.roots[2].category_id, kEurope);
  ZVDS_CATEGORY category{};
  // 2023 lies outside the chosen 2024, so its category must not have come along.
  EXPECT_EQ(zvdsGetCategory(part.connection, k2023, &category), ZVDS_E_NOT_FOUND);
  ASSERT_EQ(zvdsGetCategory(part.connection, kMeasures, &category), ZVDS_OK);
  EXPECT_EQ(category.child_count, 3);
  // Values agree with the parent's, and the sub-cube's own facts sum to them.
  const std::vector<std::vector<std::uint32_t>> cells = {
      {kRevenue}, {k2024Q1, kNorway, kRevenue}, {kMargin}};
  // The part is asked without filters and the parent with the three chosen categories, so both
  // mean the same cells. Revenue can be asked although only the margin was chosen, because it is
  // one of its operands.
  const auto in_part = XQuery(part.connection, {}, cells);
  const auto in_parent = XQuery(parent_.connection, {k2024, kEurope, kOnline}, cells);
  for (std::size_t i = 0; i < cells.size(); ++i) {
    EXPECT_EQ(in_part[i].status, ZVDS_CELL_VALUE);
    EXPECT_EQ(std::memcmp(&in_part[i], &in_parent[i], sizeof(ZVDS_RESULT)), 0) << i;
  }
  // No channel is named in the SQL, so rows of other channels left in the file would be added to
  // the sum and show up here.
  EXPECT_EQ(Int32Of(in_part[1]),
            SumBySql(path, "revenue_cents", {{"time_id", k2024Q1}, {"region_id", kNorway}}).sum);
}

TEST_F(Subcubes, StampIsTheParentsSoTheSubcubeIsNotOutOfDate) {
  // The fixture has already opened the parent, so the status must give the stamp as it is now. The
  // fixed number also tells a stamp taken over from the parent apart from one made at extraction.
  zvds::testing::SetStamp(SamplePath("sales.mdc"), 20250101);
  const std::string path = Target("stamped.mdc");
  ASSERT_EQ(Extract(path, {kCanada}), ZVDS_OK) << Explanation(parent_.connection);
  OpenCube part(session_, path);
  ZVDS_STATUS_RECORD parent_status{}, part_status{};
  ASSERT_EQ(zvdsGetStatus(parent_.connection, &parent_status), ZVDS_OK);
  ASSERT_EQ(zvdsGetStatus(part.connection, &part_status), ZVDS_OK);
  EXPECT_EQ(part_status.stamp, 20250101u);
  EXPECT_EQ(part_status.stamp, parent_status.stamp);
}

TEST_F(Subcubes, FailedExtractionLeavesTheExistingFileAsItWas) {
  const std::string path = Target("kept.mdc");
  // The stream is a temporary, closed at the end of this statement, so the text is on disk before
  // the extraction starts.
  std::ofstream(path, std::ios::binary) << "the user's earlier file";
  win::testing::FailAtomicWrites(1, 112);
  EXPECT_EQ(Extract(path, {kCanada}), ZVDS_E_WRITE_FAILED);
  EXPECT_EQ(Bytes(path), "the user's earlier file");
  // Each refusal has its own cause: two categories of the same dimension, an id the cube does not
  // have, a block of type 1 where 4 is expected, and the parent's own file as the target.
  EXPECT_EQ(Extract(path, {k2024, k2023}), ZVDS_E_INVALID_ARGUMENT);
  EXPECT_EQ(Extract(path, {4242}), ZVDS_E_NOT_FOUND);
  EXPECT_EQ(Extract(path, {kCanada}, ExtractionBlock("Sales", 1)), ZVDS_E_BAD_PARAMETERS);
  EXPECT_EQ(Extract(SamplePath("sales.mdc"), {kCanada}), ZVDS_E_INVALID_ARGUMENT);
  EXPECT_EQ(Bytes(path), "the user's earlier file");
  EXPECT_EQ(Extract(path, {kCanada}), ZVDS_OK);  // and a good one replaces it
  OpenCube part(session_, path);
  EXPECT_NE(part.connection, 0) << Explanation(0);
}

// A sub-cube is a file a person shares: written over, it keeps the permissions it had; a new one
// gets what the umask leaves.
TEST_F(Subcubes, KeepThePermissionsOfTheFileTheyReplace) {
  namespace fs = std::filesystem;
  // Group write is the telling bit: under a common umask of 022 a newly created file would get
  // 0644 at most.
  const fs::perms shared = fs::perms(0664);
  const std::string kept = Target("shared.mdc");
  std::ofstream(kept, std::ios::binary) << "the user's earlier file";
  fs::permissions(kept, shared);
  ASSERT_EQ(Extract(kept, {kCanada}), ZVDS_OK);
  EXPECT_EQ(fs::status(kept).permissions(), shared);

  // With this umask a file asked for as 0666 ends up as 0640. The umask belongs to the whole
  // process, so it is put back before the status is asserted; a failed assertion would return
  // early and leave it changed for later tests.
  const mode_t former = ::umask(027);
  const std::uint16_t status = Extract(Target("new.mdc"), {kCanada});
  ::umask(former);
  ASSERT_EQ(status, ZVDS_OK);
  EXPECT_EQ(fs::status(Target("new.mdc")).permissions(), fs::perms(0640));
}

TEST(RemoteSubcubes, ServerThatForbidsExtractionIsObeyed) {
  const std::string folder =
      std::filesystem::path(CopyOfSample("sales.mdc", "sales.mdc")).parent_path().string();
  // The remote name used below finds its folder through this section, so both entries are written
  // before the cube is opened. Opening has to work; only the extraction is denied.
  ASSERT_TRUE(win::WritePrivateProfileString("Cubes-1", "Folder", folder.c_str(),
                                             "zvds-servers.ini"));
  ASSERT_TRUE(win::WritePrivateProfileString("Cubes-1", "AllowSaveAs", "0", "zvds-servers.ini"));
  Session session;
  OpenCube cube(session, "ZVDSRemote;Cubes-1;sales.mdc");
  ASSERT_NE(cube.connection, 0) << Explanation(0);
  const std::uint32_t ids[] = {kCanada, 0};
  const auto block = ExtractionBlock("Sales");
  EXPECT_EQ(zvdsExtractSubcubeEx(cube.connection, Target("denied.mdc").c_str(), ids, block.data()),
            ZVDS_E_ACCESS_DENIED);
  EXPECT_FALSE(std::filesystem::exists(Target("denied.mdc")));
}

// A folder of the measures dimension as the sub-cube's root: the sub-cube keeps the measures
// root and its levels above the folder, and opens with the folder's measures.
TEST(FolderSubcubes, FolderOfMeasuresGivesASubcubeThatOpens) {
  const std::string path = CopyOfSample("sales.mdc", "folders.mdc");
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  // Adds a level below 45, a folder 520 that has no measure row of its own, and in it measure 521
  // over the discount column. This changes the cube file, hence the copy, and the database is
  // closed before the cube is opened.
  ASSERT_EQ(sqlite3_exec(db,
                         "INSERT INTO level VALUES (46, 5, 2, 'MM', 'Detail');"
                         "INSERT INTO category (id, dimension_id, parent_id, position, level_id, "
                         "code, label) VALUES (520, 5, 500, 7, 45, 'RATIOS', 'Ratios'), "
                         "(521, 5, 520, 1, 46, 'DISC2', 'Discount');"
                         "INSERT INTO measure (category_id, value_kind, flags, fact_column) "
                         "VALUES (521, 3, 4096, 'discount');",
                         nullptr, nullptr, nullptr),
            SQLITE_OK)
      << sqlite3_errmsg(db);
  sqlite3_close(db);
  Session session;
  OpenCube parent(session, path);
  ASSERT_NE(parent.connection, 0) << Explanation(0);
  const std::string target = Target("ratios.cub");
  // Only the folder is named; that 521 is found in the part shows that the extraction takes in
  // what lies below it.
  std::uint32_t ids[] = {520, 0};
  const auto block = ExtractionBlock("Sales");
  ASSERT_EQ(zvdsExtractSubcubeEx(parent.connection, target.c_str(), ids, block.data()), ZVDS_OK)
      << Explanation(parent.connection);
  OpenCube part(session, target);
  ASSERT_NE(part.connection, 0) << Explanation(0);
  ZVDS_CATEGORY discount{};
  EXPECT_EQ(zvdsGetCategory(part.connection, 521, &discount), ZVDS_OK);
}

TEST_F(Subcubes, KeepTheCategoriesOfTheirDrillTargets) {
  const std::string path = Target("drill.cub");
  ASSERT_EQ(Extract(path, {301}), ZVDS_OK) << Explanation(parent_.connection);
  OpenCube sub(session_, path);
  ASSERT_NE(sub.connection, 0) << Explanation(0);
  // The desktop report is listed for cells within Europe and 2024 only: its two categories.
  for (const auto& [cell, count] : {std::pair{std::vector<std::uint32_t>{303, 126, 0}, 5},
                                    std::pair{std::vector<std::uint32_t>{303, 0}, 4}}) {
    // Adding 126 keeps the cell within 2024, so the desktop report is listed and there are five
    // entries. 303 alone is not limited to that year and gets four. The sub-cube was cut by region
    // only, yet it needs the report's time category to tell the two apart.
    char list[1024];
    std::uint16_t length = 0, entries = 0;
    ASSERT_EQ(
        zvdsGetDrillList(sub.connection, 501, cell.data(), sizeof list, list, &length, &entries),
        ZVDS_OK);
    EXPECT_EQ(entries, count);
  }
}

}  // namespace
