#include <unistd.h>

#include <cstdlib>

#include "drillthrough/drill_target.h"
#include "drillthrough/search_roots.h"
#include "dt_fixture.h"
#include "win/registry.h"

namespace {

using dt_test::kWorkbook;
using dt_test::WriteFile;

// A target whose search and log members the tests call directly.
class ProbeTarget : public CDrillTarget {
public:
  using CDrillTarget::CDrillTarget;
  void Execute(const std::uint32_t*, std::intptr_t, int) override {}
  int Validate(int, std::intptr_t) override { return 0; }
  using CDrillTarget::CreateLogFileName;
  using CDrillTarget::DeleteLogFile;
  using CDrillTarget::GetSearchDirectories;
  using CDrillTarget::ResolveFilename;
};

// Runs in another current folder and with another PATH, restoring both.
class ScopedFolderAndPath {
public:
  ScopedFolderAndPath(const std::filesystem::path& folder, const std::string& path)
      : folder_(std::filesystem::current_path()), path_(std::getenv("PATH")) {
    std::filesystem::current_path(folder);
    ::setenv("PATH", path.c_str(), 1);
  }
  ~ScopedFolderAndPath() {
    std::filesystem::current_path(folder_);
    ::setenv("PATH", path_.c_str(), 1);
  }

private:
  std::filesystem::path folder_;
  std::string path_;
};

class TargetFilesTest : public dt_test::DrillFixture {
protected:
  // Searches as a target run does: the server's and the preferences' folders, then the rest.
  std::string Find(const std::string& file, int ask_user = 1) {
    ProbeTarget target(
        "1\x1C"
        "1\x1C" +
            file,
        connection_, &server_, &preferences_);
    std::vector<std::string> directories;
    target.GetSearchDirectories(directories, kWorkbook);
    std::string found;
    return target.ResolveFilename(directories, file, found, ask_user) ? found : "<none>";
  }
  std::string In(const std::string& relative) {
    const auto path = home_.path() / relative;
    WriteFile(path);
    return std::filesystem::canonical(path).string();
  }

  CDrillThroughPreferences preferences_;
};

// A target's file is found inside the cube's folder, the workbook's, the preferences' location
// and the search roots, and nowhere else: a path of its own place (a drive, a root, or one that
// climbs out) is looked for by its name alone and otherwise refused in a message; a file only in
// the current folder or along PATH, or reached through a link out of a folder, is not found and
// the user is asked for it.
TEST_F(TargetFilesTest, AFileIsFoundOnlyInsideTheFoldersItMayComeFrom) {
  server_.cube_directories = {(home_.path() / "cubes").string()};
  const std::string in_cube = In("cubes/reports/in-cube.tlr");
  const std::string beside_cube = In("cubes/beside.tlr");
  preferences_.SetReplaceDefaultTargetLocation(1);
  const std::string location = home_.path() / "location";
  preferences_.SetTargetLocationPath(&location);
  const std::string located = In("location/located.tlr");
  const std::string under_root = In("root2/x/y/rooted.tlr");
  ASSERT_EQ(win::WriteRegistryText(
                win::HKEY_CURRENT_USER, kDrillThroughSettingsKey, kSearchRootsValue,
                (home_.path() / "root1").string() + ";" + (home_.path() / "root2/").string()),
            0);
  const std::string outside = In("anywhere/absolute.tlr");
  In("current/current.tlr");
  In("bin/on-path.tlr");
  std::filesystem::create_symlink(outside, home_.path() / "cubes" / "link.tlr");
  const std::string refused =
      "Cannot drill through. The target's file %s lies outside the cube's folder and the "
      "drill-through search folders, and no file of its name is in them.";
  const struct {
    std::string identifier;
    std::string found;  // "<none>" when not found
    bool asked;         // whether the user was asked for the file
  } cases[] = {
      {"reports\\in-cube.tlr", in_cube, false},
      {"reports/./in-cube.tlr", in_cube, false},
      {"/elsewhere/beside.tlr", beside_cube, false},
      {"C:\\reports\\old\\revenue-detail.tlr",
       std::filesystem::canonical(book_ / "revenue-detail.tlr").string(), false},
      {"..\\..\\share\\located.tlr", located, false},
      {"C:\\x\\y\\rooted.tlr", under_root, false},
      {outside, "<none>", false},
      {"../anywhere/absolute.tlr", "<none>", false},
      {"reports/../../anywhere/absolute.tlr", "<none>", false},
      {"\\\\server\\share\\absolute.tlr", "<none>", false},
      {"current.tlr", "<none>", true},
      {"on-path.tlr", "<none>", true},
      {"link.tlr", "<none>", true},
  };
  ScopedFolderAndPath scoped(home_.path() / "current", (home_.path() / "bin").string());
  for (const auto& c : cases) {
    server_.calls.clear();
    server_.errors.clear();
    EXPECT_EQ(Find(c.identifier), c.found) << c.identifier;
    const std::string name = c.identifier.substr(c.identifier.find_last_of("\\/") + 1);
    EXPECT_EQ(server_.calls, c.asked ? std::vector<std::string>{"LocateFile " + name}
                                     : std::vector<std::string>{})
        << c.identifier;
    std::string message = refused;
    message.replace(message.find("%s"), 2, c.identifier);
    EXPECT_EQ(server_.errors, c.found == "<none>" && !c.asked ? std::vector<std::string>{message}
                                                              : std::vector<std::string>{})
        << c.identifier;
  }
}

TEST_F(TargetFilesTest, TheLocateDialogFindsOnlyAFileOfTheWantedName) {
  server_.located = In("picked/REVENUE-Detail.TLR");
  EXPECT_EQ(Find("gone\\missing.tlr"), "<none>");
  EXPECT_EQ(server_.errors,
            (std::vector<std::string>{"Cannot drill through. Invalid file selection."}));
  EXPECT_EQ(server_.calls, (std::vector<std::string>{"LocateFile missing.tlr"}));

  server_.errors.clear();
  server_.default_directory.clear();
  EXPECT_EQ(Find("gone\\revenue-detail.tlr"), server_.located);
  EXPECT_TRUE(server_.errors.empty());

  // Without asking, and after a cancelled dialog, a missing file is simply not found.
  server_.calls.clear();
  EXPECT_EQ(Find("missing.tlr", 0), "<none>");
  EXPECT_TRUE(server_.calls.empty());
  server_.located.clear();
  EXPECT_EQ(Find("missing.tlr"), "<none>");
  EXPECT_TRUE(server_.errors.empty());
}

TEST_F(TargetFilesTest, LogNamesCountUpInTheHomeFolderAndNeverFollowALink) {
  ProbeTarget target;
  EXPECT_EQ(target.CreateLogFileName("ZVXLDrillThrough", "LOG"), "ZVXLDrillThrough001.LOG");
  EXPECT_EQ(target.CreateLogFileName("ZVXLDrillThrough", "LOG"), "ZVXLDrillThrough002.LOG");
  std::filesystem::remove(home_.path() / "ZVXLDrillThrough001.LOG");
  EXPECT_EQ(target.CreateLogFileName("ZVXLDrillThrough", "LOG"), "ZVXLDrillThrough001.LOG");

  const std::string outside = In("outside.txt");
  std::filesystem::create_symlink(outside, home_.path() / "ZVXLDrillThrough003.LOG");
  EXPECT_EQ(target.CreateLogFileName("ZVXLDrillThrough", "LOG"), "ZVXLDrillThrough004.LOG");
  EXPECT_EQ(std::filesystem::file_size(outside), 1u);
  EXPECT_EQ(std::filesystem::status(home_.path() / "ZVXLDrillThrough004.LOG").permissions() &
                std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

}  // namespace
