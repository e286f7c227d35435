// A drill-through scene: a fresh home folder and registry, the sales cube open on the data
// server, a workbook folder holding the target files, the report writer and the desktop client
// installed, and a test server.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ole/class_registry.h"
#include "outside/desktop_client.h"
#include "outside/report_writer.h"
#include "support/scoped_home.h"
#include "test_server.h"
#include "win/registry_testing.h"
#include "zvds/zvds.h"

namespace dt_test {

inline constexpr std::uint32_t kRevenue = 501;
inline constexpr std::uint32_t kCost = 502;
// Also spelled out as the closing 77 of the OpenReportTarget call that a test expects.
inline constexpr std::intptr_t kWorkbook = 77;

// Creates the missing parent folders and replaces a file that is there. The default text is one
// byte long, a size that a log test relies on.
inline void WriteFile(const std::filesystem::path& path, const std::string& text = "x") {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

// Sets up the scene for each test and takes it down again. The two outside programs exist as files
// but are not registered; a test that needs one calls its install method first.
class DrillFixture : public ::testing::Test {
protected:
  void SetUp() override {
    win::testing::ResetRegistry();
    session_ = zvdsInitialEx(0, answer_);
    // Opened in place, so tests must not write to it; OpenChangedCube works on a copy.
    const std::string sample = std::string(ZVDS_SAMPLES_DIR) + "/sales.mdc";
    connection_ = zvdsOpenEx(session_, sample.c_str(), 0, 0, nullptr, nullptr, 0, 0, 0, &info_,
                             &open_answer_);
    ASSERT_NE(connection_, 0);
    book_ = home_.path() / "book";
    // The linked cube's file, linked-sales.mdc, is left out of this folder: a test relies on its
    // target running with no such file.
    WriteFile(book_ / "revenue-detail.tlr");
    WriteFile(book_ / "europe-2024.zvr");
    std::filesystem::copy_file(std::string(ZVDS_SAMPLES_DIR) + "/sales-europe.cub",
                               book_ / "sales-europe.cub");
    server_.default_directory = book_.string();
    WriteFile(home_.path() / "programs" / "tavirel.exe");
    WriteFile(home_.path() / "programs" / "zvwin.exe");
  }
  // Each open answer is released through its connection before that connection is closed, and the
  // session ends last.
  void TearDown() override {
    ForgetInstalls();
    if (changed_) {
      zvdsDestroyAllocatedObject(changed_, ZVDS_OBJECT_OPEN_ANSWER, &changed_answer_);
      zvdsClose(changed_);
    }
    zvdsDestroyAllocatedObject(connection_, ZVDS_OBJECT_OPEN_ANSWER, &open_answer_);
    zvdsClose(connection_);
    zvdsFinal(session_);
  }

  // As on a computer where neither outside program was ever installed.
  void ForgetInstalls() {
    // The cookies are revoked while they are still known; the fresh records below then start
    // without the calls and settings of an earlier install.
    for (std::uint32_t cookie : cookies_) ole::CoRevokeClassObject(cookie);
    cookies_.clear();
    std::filesystem::remove(home_.path() / "registry.txt");
    win::testing::ResetRegistry();
    report_writer_ = std::make_shared<outside::ReportWriterRecord>();
    desktop_client_ = std::make_shared<outside::DesktopClientRecord>();
  }

  void InstallReportWriter(outside::ReportWriterSetup setup = {}) {
    // An empty program name stands for the file made in SetUp; a name given by the test is kept,
    // even if no such file exists.
    if (setup.program.empty()) setup.program = (home_.path() / "programs" / "tavirel.exe").string();
    // The slot comes first so that the install can put its cookie straight into the list for
    // ForgetInstalls.
    cookies_.emplace_back();
    ASSERT_EQ(outside::InstallReportWriter(setup, report_writer_, cookies_.back()), 0);
  }
  void InstallDesktopClient(outside::DesktopClientSetup setup = {}) {
    if (setup.program.empty()) setup.program = (home_.path() / "programs" / "zvwin.exe").string();
    cookies_.emplace_back();
    ASSERT_EQ(outside::InstallDesktopClient(setup, desktop_client_, cookies_.back()), 0);
  }

  // A copy of the sales cube changed by `sql`, opened; closed with the fixture.
  std::uint16_t OpenChangedCube(const char* sql) {
    // Call this at most once per test, since one handle and one answer are kept for TearDown.
    const std::filesystem::path copy = home_.path() / "cubes" / "changed.mdc";
    std::filesystem::create_directories(copy.parent_path());
    std::filesystem::copy_file(std::string(ZVDS_SAMPLES_DIR) + "/sales.mdc", copy,
                               std::filesystem::copy_options::overwrite_existing);
    sqlite3* db = nullptr;
    // These are EXPECT checks because ASSERT returns without a value, which this function cannot
    // do. SQLite closes the copy before the data server opens it.
    EXPECT_EQ(sqlite3_open(copy.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
    changed_ = zvdsOpenEx(session_, copy.c_str(), 0, 0, nullptr, nullptr, 0, 0, 0, &info_,
                          &changed_answer_);
    EXPECT_NE(changed_, 0);
    return changed_;
  }

  // The zero-terminated context of a cell: Norway, April 2024, revenue.
  std::vector<std::uint32_t> cell_{303, 126, kRevenue, 0};
  zvtest::ScopedHome home_;
  std::filesystem::path book_;
  TestServer server_;
  std::shared_ptr<outside::ReportWriterRecord> report_writer_ =
      std::make_shared<outside::ReportWriterRecord>();
  std::shared_ptr<outside::DesktopClientRecord> desktop_client_ =
      std::make_shared<outside::DesktopClientRecord>();
  std::uint16_t connection_ = 0;

private:
  std::uint8_t answer_[ZVDS_INIT_ANSWER_SIZE] = {};
  std::uint32_t session_ = 0;
  ZVDS_CUBE_INFO info_{};
  ZVDS_OPEN_ANSWER open_answer_{};
  std::uint16_t changed_ = 0;
  ZVDS_OPEN_ANSWER changed_answer_{};
  std::vector<std::uint32_t> cookies_;
};

}  // namespace dt_test
