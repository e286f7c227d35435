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

TEST_F(TargetFilesTest, AFileIsFoundInEachStepOfTheSearch) {
  const std::string absolute = In("anywhere/absolute.tlr");
  EXPECT_EQ(Find(absolute), absolute);
  // The workbook's folder, under a path that was valid where the target was defined.
  EXPECT_EQ(Find("C:\\reports\\old\\revenue-detail.tlr"),
            std::filesystem::canonical(book_ / "revenue-detail.tlr").string());
  preferences_.SetReplaceDefaultTargetLocation(1);
  const std::string location = home_.path() / "location";
  preferences_.SetTargetLocationPath(&location);
  const std::string located = In("location/located.tlr");
  EXPECT_EQ(Find("\\\\share\\located.tlr"), located);

  const std::string current = In("current/current.tlr");
  const std::string on_path = In("bin/on-path.tlr");
  const std::string under_root = In("root2/x/y/rooted.tlr");
  ASSERT_EQ(win::WriteRegistryText(
                win::HKEY_CURRENT_USER, kDrillThroughSettingsKey, kSearchRootsValue,
                (home_.path() / "root1").string() + ";" + (home_.path() / "root2/").string()),
            0);
  {
    ScopedFolderAndPath scoped(home_.path() / "current", (home_.path() / "bin").string());
    EXPECT_EQ(Find("/elsewhere/current.tlr"), current);
    EXPECT_EQ(Find("on-path.tlr"), on_path);
    EXPECT_EQ(Find("C:\\x\\y\\rooted.tlr"), under_root);
  }
  EXPECT_TRUE(server_.calls.empty());
  EXPECT_TRUE(server_.errors.empty());
}

TEST_F(TargetFilesTest, TheLocateDialogFindsOnlyAFileOfTheWantedName) {
  server_.located = In("picked/REVENUE-Detail.TLR");
  EXPECT_EQ(Find("C:\\gone\\missing.tlr"), "<none>");
  EXPECT_EQ(server_.errors,
            (std::vector<std::string>{"Cannot drill through. Invalid file selection."}));
  EXPECT_EQ(server_.calls, (std::vector<std::string>{"LocateFile missing.tlr"}));

  server_.errors.clear();
  server_.default_directory.clear();
  EXPECT_EQ(Find("C:\\gone\\revenue-detail.tlr"), server_.located);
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
