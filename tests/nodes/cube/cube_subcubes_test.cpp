/*
 * Checks how a sub-cube is brought up to date from its parent when UpdateSubcube runs on real
 * files copied from the samples. A typical test extracts a sub-cube, gives the parent a newer
 * stamp, opens the sub-cube, queues answers for the coming questions and calls Update. It then
 * compares the questions asked, the stamp, the file bytes, the root categories and the calls the
 * sheet received. Queued answers, recorded questions, stamps and injected faults are shared state,
 * so the fixture clears them around each test and some loops clear them between rounds. The last
 * test needs no cube: it feeds hand-built permission blocks to the reader.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "nodes/cube/bes_stream.h"
#include "nodes/support/test_cube.h"
#include "nodes/support/test_sheet.h"
#include "support/scoped_home.h"
#include "win/home_testing.h"
#include "win/modal_testing.h"
#include "win/profile.h"
#include "zvds/zvds_testing.h"

namespace {

using namespace nodes_test;

// Category ids in the sales sample. Extract passes them on to name the part of each dimension that
// the sub-cube keeps.
constexpr std::uint32_t k2024 = 102, kEurope = 301, kCanada = 305, kOnline = 402, kRevenue = 501;
// The samples' stamp, and a later one that makes a parent newer than its sub-cubes.
constexpr std::uint32_t kSampleStamp = 20240601, kNewer = 20250101;
// The middle part names the section that WriteServer writes. With the home folder as its Folder,
// this name reaches the same sales.mdc as parent_, but through the data server.
constexpr const char* kRemoteParent = "ZVDSRemote;Cubes-1;sales.mdc";

// Asked compares these texts whole, so line breaks and punctuation count as well.
const std::string kRefresh =
    "This cube was created with the Zorvane command Save As.\n\nThe original cube has changed. "
    "Do you want to refresh this cube?";
const std::string kUnavailable =
    "You are trying to open a sub-cube. The parent cube data could not be retrieved. The "
    "sub-cube will be opened but may not be up-to-date.";
const std::string kFindParent = "Unable to open the parent cube. Do you want to find it yourself?";
const std::string kNotSynchronised =
    "Could not update the sub-cube. It will be opened but will not be synchronized.";
// The reason after it depends on the data server.
const std::string kOpenFailed = "Unable to open the cube. Reason: ";

// The parent appears exactly as the sub-cube names it, either a full path or the remote name.
std::string UseInstead(const std::string& parent) {
  return "Update is not possible. Do you want to use the cube " + parent + " instead.";
}

std::string StructureDiffers(const std::string& cube, const std::string& parent) {
  return "The structure of " + cube + " differs from " + parent +
         ". The update may cause loss of information. Do you want to proceed?";
}

using Shown = std::vector<std::pair<std::string, std::uint32_t>>;

// What was asked: each text (the open failure without its reason, a dialog by its name) and style.
Shown Asked() {
  Shown shown;
  for (const win::ModalRequest& request : win::AskedModals()) {
    // The reason is dropped but the style is kept. Other texts pass through unchanged, so the
    // result still shows the order of the questions.
    const bool open_failed = request.text.starts_with(kOpenFailed);
    shown.emplace_back(open_failed ? kOpenFailed : request.text, request.style);
  }
  return shown;
}

// Binary mode keeps each byte as stored. A file that can't be opened reads as an empty string, so
// a comparison means something only while the file exists.
std::string Bytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

// Titles come in the cube's own order, so comparing two lists checks the order of the dimensions
// too.
std::vector<std::string> Roots(ZVDSCube& cube) {
  std::vector<std::string> titles;
  NodeArray children;
  cube.CountChildren(BaseTypeNode::kAnyType, &children);
  for (BaseTypeNode* child : children) titles.push_back(child->GetTitle());
  return titles;
}

const std::vector<std::string> kSalesRoots = {"Time", "All products", "World", "All channels",
                                              "Measures"};
// A dimension cut by the extraction shows its chosen category as root, while products, for which
// no id is given, keep their full root. Measures looks the same in both lists, so a test that
// cares about revenue alone must look up the codes.
const std::vector<std::string> kEuropeRoots = {"2024", "All products", "Europe", "Online",
                                               "Measures"};

// Asks the data server about the open connection, so the answer tells which state the cube object
// is really working on.
std::uint32_t Stamp(const ZVDSCube& cube) {
  ZVDS_STATUS_RECORD status{};
  EXPECT_EQ(zvdsGetStatus(cube.GetConnection(), &status), ZVDS_OK);
  return status.stamp;
}

// Online revenue as a query formula asks for it: through the sheets, the ad-hoc cache, the cube.
double OnlineRevenue(ZVDSCube& cube) {
  // Asking before an update also leaves the old value in the cache, so asking again afterwards
  // shows whether the update dropped it.
  std::string context, measure;
  EXPECT_EQ(cube.EncodeQuery("CHAN", "WEB", context), 0);
  EXPECT_EQ(cube.EncodeQuery("MEAS", "REV", measure), 0);
  CResult result;
  EXPECT_EQ(cube.ZVQ(context, measure, "", &result), 0);
  EXPECT_EQ(result.status, CELL_VALUE);
  return result.value;
}

// A failed ASSERT leaves this function alone; the calling test runs on.
void WriteServer(const std::filesystem::path& folder, bool allow_save_as) {
  ASSERT_TRUE(win::WritePrivateProfileString("Cubes-1", "Folder", folder.c_str(),
                                             "zvds-servers.ini"));
  ASSERT_TRUE(win::WritePrivateProfileString("Cubes-1", "AllowSaveAs", allow_save_as ? "1" : "0",
                                             "zvds-servers.ini"));
}

// Each test works in a home folder of its own, on copies of the samples: a parent cube and a
// sub-cube extracted from it.
class SubcubeUpdate : public CubeTest {
protected:
  void SetUp() override { Fresh(); }
  void TearDown() override {
    zvds::testing::ResetFaults();
    win::testing::FailAtomicWrites(0, 0);
    // An answer left over means that a question the test expected was never put.
    EXPECT_EQ(win::PendingModalAnswers(), 0u);
  }

  // Nothing asked yet, and no stamp of an earlier round carried into a new extraction.
  static void Fresh() {
    // SetUp runs once per test, so loops that extract anew call this at the start of each round.
    win::ClearAskedModals();
    zvds::testing::ResetFaults();
  }

  std::string InHome(const std::string& name) const { return (home_.path() / name).string(); }

  std::string Copy(const std::string& sample, const std::string& as) {
    // Overwriting lets a test swap the parent's content under an unchanged path.
    std::filesystem::copy_file(SamplePath(sample), InHome(as),
                               std::filesystem::copy_options::overwrite_existing);
    return InHome(as);
  }

  // Extracts the sub-cube of `ids` from the cube named `parent` onto `as`; answers its path.
  std::string Extract(const std::string& parent, const std::string& as,
                      std::vector<std::uint32_t> ids) {
    // This cube object goes when the function returns, before a caller replaces or renames the
    // parent file.
    auto cube = Open(parent);
    BESStream parameters(4, 1);
    parameters.WriteUserMark(1);
    parameters.WriteString(parent);
    // Closing adds the end mark, without which the data server refuses the block.
    parameters.Close();
    // Zero ends the list: the online sales case is sent as 102, 301, 402, 501, 0. The ids are
    // taken by value so that the caller's list stays as it was.
    ids.push_back(0);
    EXPECT_EQ(zvdsExtractSubcubeEx(cube->GetConnection(), InHome(as).c_str(), ids.data(),
                                   parameters.GetData()),
              ZVDS_OK);
    return InHome(as);
  }

  // A copy of the sales cube and its sub-cube of online sales of 2024 in Europe, revenue only,
  // the parent made newer than the sub-cube.
  std::string OutOfDateSubcube(const std::string& as = "europe.cub") {
    const std::string child = Extract(parent_, as, {k2024, kEurope, kOnline, kRevenue});
    // The stamp must change after the extraction. A sub-cube takes its parent's stamp, so the
    // other order would make both equally new and no refresh would be offered.
    zvds::testing::SetStamp(parent_, kNewer);
    return child;
  }

  TestSheet* AddSheet(ZVDSCube& cube) {
    auto* sheet = new TestSheet("Sheet1");
    // The cube takes ownership; the returned raw pointer is good only as long as the cube lives.
    cube.AddSheet(std::unique_ptr<CSheetManager>(sheet));
    return sheet;
  }

  // Status 0 covers a refresh, a declined one and a failed one alike, so tests must look at the
  // cube and the questions too. Declining a changed structure gives 3.
  std::uint16_t Update(ZVDSCube& cube) { return cube.UpdateSubcube(session_.handle(), false); }

  // Must stay declared before parent_, whose initializer copies a file into this folder.
  zvtest::ScopedHome home_;
  std::string parent_ = Copy("sales.mdc", "sales.mdc");
};

// The sub-cube is up to date, so a fault of these checks writes no file: it shows as a parent
// cube made.
TEST_F(SubcubeUpdate, OtherCubesAndSkippedUpdatesAreLeftAlone) {
  const std::string child = Extract(parent_, "europe.cub", {k2024, kEurope, kOnline, kRevenue});
  // The remote case opens the very same europe.cub by way of the data server's folder.
  WriteServer(home_.path(), true);
  struct Case {
    const char* name;
    std::string cube;
    bool open;
    bool skip;
  };
  const Case cases[] = {
      {"plain cube", parent_, true, false},
      {"remote sub-cube", "ZVDSRemote;Cubes-1;europe.cub", true, false},
      {"skipped", child, true, true},
      {"not open", child, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto cube = c.open ? Open(c.cube) : std::make_unique<TestCube>(c.cube);
    EXPECT_EQ(cube->UpdateSubcube(session_.handle(), c.skip), 0);
    EXPECT_EQ(cube->cubes_created, 0);
    EXPECT_TRUE(win::AskedModals().empty());
    EXPECT_EQ(cube->GetOpenedParentCube(), "");
  }
}

TEST_F(SubcubeUpdate, UpToDateSubcubeOpensWithoutAMessage) {
  // The sample's parent is the sample sales cube, of the same stamp.
  auto cube = Open(Copy("sales-europe.cub", "europe.cub"));
  TestSheet* sheet = AddSheet(*cube);
  EXPECT_EQ(Update(*cube), 0);
  // The one cube made is the parent, opened for the comparison. Equal stamps then end the update
  // without touching the sheet.
  EXPECT_EQ(cube->cubes_created, 1);
  EXPECT_TRUE(win::AskedModals().empty());
  EXPECT_TRUE(sheet->calls.empty());
  EXPECT_EQ(cube->GetOpenedParentCube(), cube->GetParentCubeName());
}

TEST_F(SubcubeUpdate, RefreshTakesTheParentsNewState) {
  const std::string child = OutOfDateSubcube();
  // The parent's data changes: the same categories with other values.
  Copy("sales-europe.cub", "sales.mdc");
  const double parents = OnlineRevenue(*Open(parent_));
  auto cube = Open(child);
  TestSheet* sheet = AddSheet(*cube);
  // If the two values were equal, the closing comparison would pass even without a refresh.
  ASSERT_NE(OnlineRevenue(*cube), parents);  // and now in the ad-hoc cache
  sheet->calls.clear();

  // Answers are queued beforehand because the questions are put while Update is running.
  win::QueueModalAnswer(win::IDYES);
  EXPECT_EQ(Update(*cube), 0);
  EXPECT_EQ(Asked(), (Shown{{kRefresh, 0x34}}));
  EXPECT_TRUE(cube->IsOpen());
  // The title shows that the sub-cube itself was reopened and not swapped for its parent.
  EXPECT_EQ(cube->GetTitle(), child);
  EXPECT_EQ(Stamp(*cube), kNewer);
  EXPECT_EQ(sheet->calls, std::vector<std::string>{"UpdateFromCube"});
  EXPECT_EQ(OnlineRevenue(*cube), parents);
  // The sub-cube was extracted again for its own categories: revenue alone, not every measure.
  EXPECT_EQ(Roots(*cube), kEuropeRoots);
  EXPECT_NE(cube->GetCategoryNodeFromCode("MEAS", "REV"), nullptr);
  EXPECT_EQ(cube->GetCategoryNodeFromCode("MEAS", "COST"), nullptr);
}

TEST_F(SubcubeUpdate, RefreshDeclinedLeavesTheSubcube) {
  const std::string child = OutOfDateSubcube();
  const std::string before = Bytes(child);
  auto cube = Open(child);
  TestSheet* sheet = AddSheet(*cube);
  win::QueueModalAnswer(win::IDNO);
  EXPECT_EQ(Update(*cube), 0);
  EXPECT_EQ(Asked(), (Shown{{kRefresh, 0x34}}));
  EXPECT_EQ(Stamp(*cube), kSampleStamp);
  // Declining must not even rewrite the file with the same data.
  EXPECT_EQ(Bytes(child), before);
  EXPECT_TRUE(sheet->calls.empty());
}

TEST_F(SubcubeUpdate, FailedRefreshKeepsTheFileAndReopensIt) {
  const std::string child = OutOfDateSubcube();
  const std::string before = Bytes(child);
  auto cube = Open(child);
  TestSheet* sheet = AddSheet(*cube);
  // Armed after the extraction, so that the failure hits the write of the refresh and not the
  // setup.
  win::testing::FailAtomicWrites(1, 112);
  win::QueueModalAnswer(win::IDYES);
  EXPECT_EQ(Update(*cube), 0);
  EXPECT_EQ(Asked(), (Shown{{kRefresh, 0x34}, {kNotSynchronised, 0x30}}));
  EXPECT_EQ(Bytes(child), before);
  EXPECT_TRUE(cube->IsOpen());
  EXPECT_NE(cube->GetConnection(), 0);
  EXPECT_EQ(Roots(*cube), kEuropeRoots);
  EXPECT_EQ(Stamp(*cube), kSampleStamp);
  // A failed refresh still updates the sheet once, whereas a declined one leaves it alone.
  EXPECT_EQ(sheet->calls, std::vector<std::string>{"UpdateFromCube"});
}

TEST_F(SubcubeUpdate, ParentWithoutPermissionCanBeUsedInstead) {
  struct Case {
    const char* name;
    bool remote;
    std::int32_t answer;
  };
  const Case cases[] = {
      {"sub-cube parent, used", false, win::IDYES},
      {"remote parent refusing extraction, used", true, win::IDYES},
      {"sub-cube parent, declined", false, win::IDNO},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    std::string parent = kRemoteParent;
    if (c.remote) {
      WriteServer(home_.path(), true);
    } else {
      // The content is the plain sales cube; the .cub name is what makes this parent one that
      // refuses extraction.
      parent = Copy("sales.mdc", "sales.cub");
    }
    // Named as a plain cube, the sub-cube would be permitted extraction of its own.
    const std::string child = Extract(parent, "europe.mdc", {k2024, kEurope, kOnline, kRevenue});
    // Save As has to be allowed while the sub-cube is made and forbidden before the update, or the
    // setup itself would fail.
    if (c.remote) WriteServer(home_.path(), false);
    zvds::testing::SetStamp(parent, kNewer);
    auto cube = Open(child);
    // Shows that the parent's permission decides: going by the sub-cube's own, the update would
    // offer a refresh instead.
    ASSERT_TRUE(cube->IsExtractionPermitted());
    TestSheet* sheet = AddSheet(*cube);
    const double subcubes = OnlineRevenue(*cube);
    sheet->calls.clear();

    win::QueueModalAnswer(c.answer);
    EXPECT_EQ(Update(*cube), 0);
    EXPECT_EQ(Asked(), (Shown{{UseInstead(parent), 0x24}}));
    EXPECT_TRUE(cube->IsOpen());
    if (c.answer == win::IDYES) {
      // After Yes the same cube object stands for the parent, with its title, roots and lack of
      // permission.
      EXPECT_EQ(cube->GetTitle(), parent);
      EXPECT_EQ(Roots(*cube), kSalesRoots);
      EXPECT_FALSE(cube->IsExtractionPermitted());
      EXPECT_EQ(sheet->calls, std::vector<std::string>{"UpdateFromCube"});
      EXPECT_EQ(OnlineRevenue(*cube), OnlineRevenue(*Open(parent)));
      EXPECT_NE(OnlineRevenue(*cube), subcubes);
    } else {
      EXPECT_EQ(cube->GetTitle(), child);
      EXPECT_EQ(Roots(*cube), kEuropeRoots);
      EXPECT_TRUE(sheet->calls.empty());
    }
  }
}

TEST_F(SubcubeUpdate, MissingParentCanBeLookedForOnce) {
  const std::string moved = InHome("found.mdc");
  struct Case {
    const char* name;
    std::vector<std::int32_t> answers;
    std::string found;
    Shown asked;
  };
  // Answers follow the order of the questions. In "dialog cancelled", OK closes the failure
  // message, Yes agrees to search and Cancel leaves the dialog; the closing notice is recorded
  // with no answer queued for it. A found path that fails as well leads to no second search.
  const Case cases[] = {
      {"declined",
       {win::IDOK, win::IDNO},
       "",
       {{kOpenFailed, 0}, {kFindParent, 0x24}, {kUnavailable, 0x30}}},
      {"dialog cancelled",
       {win::IDOK, win::IDYES, win::IDCANCEL},
       "",
       {{kOpenFailed, 0}, {kFindParent, 0x24}, {"FindMissingCube", 0}, {kUnavailable, 0x30}}},
      {"found path fails too",
       {win::IDOK, win::IDYES, win::IDOK, win::IDOK},
       InHome("nowhere.mdc"),
       {{kOpenFailed, 0},
        {kFindParent, 0x24},
        {"FindMissingCube", 0},
        {kOpenFailed, 0},
        {kUnavailable, 0x30}}},
      {"found",
       {win::IDOK, win::IDYES, win::IDOK, win::IDYES},
       moved,
       {{kOpenFailed, 0}, {kFindParent, 0x24}, {"FindMissingCube", 0}, {kRefresh, 0x34}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    // The round before moved the parent away, so it is put back under its first name.
    Copy("sales.mdc", "sales.mdc");
    const std::string child = OutOfDateSubcube();
    std::filesystem::rename(parent_, moved);
    // Stamps go by path, so the one set on the old name doesn't follow the renamed file.
    zvds::testing::SetStamp(moved, kNewer);
    auto cube = Open(child);
    if (!c.found.empty()) cube->missing_cube_paths.push_back(c.found);
    for (const std::int32_t answer : c.answers) win::QueueModalAnswer(answer);

    EXPECT_EQ(Update(*cube), 0);
    EXPECT_EQ(Asked(), c.asked);
    // In each case the second answer is the one to the question about searching.
    const bool looked = c.answers[1] == win::IDYES;
    EXPECT_EQ(cube->missing_cube_asked, looked ? std::vector{parent_} : std::vector<std::string>{});
    EXPECT_EQ(Stamp(*cube), c.found == moved ? kNewer : kSampleStamp);
    // Only a parent that opened counts, under the name the refreshed sub-cube now gives it.
    EXPECT_EQ(cube->GetOpenedParentCube(), c.found == moved ? moved : "");
  }
  // The refreshed sub-cube names the parent where it was found: no more questions.
  auto cube = Open(InHome("europe.cub"));
  // This relies on "found" being the last case, since it left the refreshed file on disk. Fresh
  // would also drop the stamp set on the moved parent, so only the questions are cleared.
  win::ClearAskedModals();
  EXPECT_EQ(Update(*cube), 0);
  EXPECT_TRUE(win::AskedModals().empty());
}

TEST_F(SubcubeUpdate, DifferentStructureIsAskedAbout) {
  struct Case {
    const char* name;
    std::uint32_t region;    // the sub-cube's region
    const char* new_parent;  // the sample that replaces the parent
    std::int32_t answer;
    std::uint16_t status;
  };
  // The first case keeps a Europe sub-cube while the parent gets other dimensions. The second
  // extracts Canada, then swaps in a parent that holds Europe alone.
  const Case cases[] = {
      {"other dimensions, declined", kEurope, "wide.mdc", win::IDNO, 3},
      {"region missing, accepted", kCanada, "sales-europe.cub", win::IDYES, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    Copy("sales.mdc", "sales.mdc");
    const std::string child = Extract(parent_, "part.cub", {k2024, c.region, kOnline, kRevenue});
    const std::string before = Bytes(child);
    Copy(c.new_parent, "sales.mdc");
    zvds::testing::SetStamp(parent_, kNewer);
    auto cube = Open(child);
    TestSheet* sheet = AddSheet(*cube);
    // Yes to the refresh is needed to reach the question about the structure, which gets the
    // case's own answer.
    win::QueueModalAnswer(win::IDYES);
    win::QueueModalAnswer(c.answer);

    EXPECT_EQ(Update(*cube), c.status);
    EXPECT_EQ(Asked(), (Shown{{kRefresh, 0x34}, {StructureDiffers(child, parent_), 0x24}}));
    // The cube stays open and usable even when the update returns 3.
    EXPECT_TRUE(cube->IsOpen());
    // Accepted, the region the parent lacks is replaced by the parent's whole region dimension.
    EXPECT_EQ(Roots(*cube), kEuropeRoots);
    if (c.answer == win::IDNO) {
      EXPECT_EQ(Bytes(child), before);
      EXPECT_TRUE(sheet->calls.empty());
    } else {
      EXPECT_EQ(Stamp(*cube), kNewer);
    }
  }
}

TEST(SubcubePermission, PermissionBlockIsRead) {
  struct Case {
    const char* name;
    std::uint8_t first_mark;
    const char* text;  // null: an unsigned item in its place
    bool second_mark;
    std::uint32_t permitted;
    bool expected;
    std::int32_t reason;
  };
  // Reason 4 stands for a missing or different name, 5 for a wrong or absent mark. A readable
  // block gives 0 even when it forbids extraction, so the reason alone doesn't tell whether it is
  // permitted. Any case of the name will do, and 7 permits just as 1 does.
  const Case cases[] = {
      {"permitted", 1, "SaveasMDC", true, 1, true, 0},
      {"forbidden", 1, "SaveasMDC", true, 0, false, 0},
      {"name in other case", 1, "saveasmdc", true, 7, true, 0},
      {"other name", 1, "SaveasXLS", true, 1, false, 4},
      {"no name", 1, nullptr, true, 1, false, 4},
      {"wrong first mark", 3, "SaveasMDC", true, 1, false, 5},
      {"no second mark", 1, "SaveasMDC", false, 1, false, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BESStream block(2, 1);
    block.WriteUserMark(c.first_mark);
    if (c.text) {
      block.WriteString(c.text);
    } else {
      // The marks stay right while the item between them has the wrong type, so the name is what
      // fails.
      block.WriteUnsigned(1);
    }
    if (c.second_mark) block.WriteUserMark(2);
    block.WriteUnsigned(c.permitted);
    block.Close();
    // Starting from -1, a value no case expects, proves that the call sets the reason on success
    // too.
    std::int32_t reason = -1;
    const std::span<const std::uint8_t> bytes(block.GetData(),
                                              static_cast<std::size_t>(block.GetLength()));
    EXPECT_EQ(ZVDSCube::GetExtractionPermission(bytes, reason), c.expected);
    EXPECT_EQ(reason, c.reason);
  }
  std::int32_t reason = -1;
  // An empty block is refused with the same reason as a wrong mark.
  EXPECT_FALSE(ZVDSCube::GetExtractionPermission({}, reason));
  EXPECT_EQ(reason, 5);
}

}  // namespace
