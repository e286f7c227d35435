#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "cell_fixture.h"
#include "support/wal_writer.h"
#include "win/profile.h"
#include "zvds/fact_image.h"
#include "zvds/zvds.h"
#include "zvds/zvds_testing.h"

namespace {

using zvds_test::CopyOfSample;
using zvds_test::Explanation;
using zvds_test::OpenCube;
using zvds_test::RunSql;
using zvds_test::RunSqlKeepingTime;
using zvds_test::SamplePath;
using zvds_test::Session;
using zvds_test::ValueOf;
using zvds_test::XQuery;

std::string Text(const ZVDS_OPEN_ANSWER& answer, std::uint32_t id, std::uint16_t kind) {
  for (const ZVDS_TEXT_ENTRY* entry = answer.texts; entry->id != 0; ++entry)
    if (entry->id == id && entry->kind == kind) return entry->text;
  return "<none>";
}

TEST(Open, SalesCubeAnswersItsDimensionsAndRoots) {
  Session session;
  OpenCube cube(session, SamplePath("sales.mdc"));
  ASSERT_NE(cube.connection, 0) << Explanation(0);
  EXPECT_STREQ(cube.info.label, "Brightwater Outfitters Sales");
  EXPECT_STREQ(cube.info.server_type, "ZVDSLocal");
  EXPECT_EQ(cube.info.dimension_count, 5);
  EXPECT_EQ(std::uint32_t{cube.info.flags}, ZVDS_CUBE_SUBCUBE_KNOWN);
  EXPECT_EQ(cube.info.measures_dimension_id, 5u);
  EXPECT_EQ(cube.answer.currency_count, 4);
  EXPECT_EQ(cube.answer.permission, nullptr);
  const char* codes[] = {"TIME", "PROD", "REG", "CHAN", "MEAS"};
  for (int d = 0; d < 5; ++d) {
    const ZVDS_DIMENSION& dimension = cube.answer.dimensions[d];
    const ZVDS_CATEGORY& root = cube.answer.roots[d];
    EXPECT_EQ(Text(cube.answer, dimension.dimension_id, ZVDS_TEXT_CODE), codes[d]);
    EXPECT_EQ(root.category_id, dimension.root_category_id);
    EXPECT_EQ(root.dimension_id, dimension.dimension_id);
    EXPECT_EQ(root.flags & ZVDS_CAT_ROOT, ZVDS_CAT_ROOT);
    EXPECT_EQ(root.parent_count, 0);
    EXPECT_NE(Text(cube.answer, root.category_id, ZVDS_TEXT_LABEL), "<none>");
  }
  EXPECT_EQ(Text(cube.answer, 300, ZVDS_TEXT_LABEL), "World");
}

TEST(Open, SubCubeNamesItsParent) {
  Session session;
  OpenCube cube(session, SamplePath("sales-europe.cub"));
  ASSERT_NE(cube.connection, 0) << Explanation(0);
  EXPECT_EQ(std::uint32_t{cube.info.flags} & (ZVDS_CUBE_SUBCUBE_KNOWN | ZVDS_CUBE_SUBCUBE),
            ZVDS_CUBE_SUBCUBE_KNOWN | ZVDS_CUBE_SUBCUBE);
  char parent[512];
  ASSERT_EQ(zvdsGetText(cube.connection, cube.info.parent_text_id, ZVDS_TEXT_FORMAT, parent,
                        sizeof parent - 1),
            ZVDS_OK);
  EXPECT_EQ(std::string(parent), SamplePath("sales.mdc"));
}

TEST(Open, CloseOfConnectionZeroIsHarmlessAndClosedConnectionsAreRefused) {
  Session session;
  EXPECT_EQ(zvdsClose(0), ZVDS_OK);
  std::uint16_t connection = 0;
  {
    OpenCube cube(session, SamplePath("wide.mdc"));
    connection = cube.connection;
  }
  EXPECT_EQ(zvdsClose(connection), ZVDS_E_INVALID_CONNECTION);
  EXPECT_EQ(zvdsGetError(connection), ZVDS_E_INVALID_CONNECTION);
  EXPECT_NE(Explanation(connection).find("not open"), std::string::npos);
}

TEST(Open, BadFilesGiveAStatusAndAnExplanation) {
  Session session;
  const std::string folder = std::string(std::getenv("ZVXL_HOME"));
  const std::string text_file = folder + "/notes.mdc";
  std::ofstream(text_file) << "not a cube at all, just some words in a file\n";
  const std::string foreign = folder + "/foreign.mdc";
  RunSql(foreign, "CREATE TABLE t(x); INSERT INTO t VALUES (zeroblob(2000));");
  const std::string newer = CopyOfSample("sales.mdc", "newer.mdc");
  RunSql(newer, "PRAGMA user_version = 3;");
  const std::string twice = CopyOfSample("sales.mdc", "twice.mdc");
  RunSql(twice, "UPDATE currency SET id = 501 WHERE id = 603;");
  const std::string cyclic = CopyOfSample("sales.mdc", "cyclic.mdc");
  RunSql(cyclic, "UPDATE category SET level_id = 11 WHERE id = 111;");
  const std::string orphan = CopyOfSample("sales.mdc", "orphan.mdc");
  RunSql(orphan, "INSERT INTO fact (time_id, product_id, region_id, channel_id) "
                 "VALUES (101, 210, 303, 401);");
  const std::string cut = CopyOfSample("sales.mdc", "cut.mdc");
  std::filesystem::resize_file(cut, std::filesystem::file_size(cut) - 3);
  // Values of another storage type than their column's read as some number today.
  const std::string text_fact = CopyOfSample("sales.mdc", "text-fact.mdc");
  RunSql(text_fact, "UPDATE fact SET discount = '0.25 off' WHERE rowid = 1;");
  const std::string text_stamp = CopyOfSample("sales.mdc", "text-stamp.mdc");
  RunSql(text_stamp, "UPDATE cube SET stamp = 'soon';");
  const std::string real_id = CopyOfSample("sales.mdc", "real-id.mdc");
  RunSql(real_id, "UPDATE measure SET scale = 2.5 WHERE category_id = 501;");
  // Only 32-bit integers are divided by a scale; a 64-bit or double measure would ignore one.
  const std::string scaled_int64 = CopyOfSample("sales.mdc", "scaled-int64.mdc");
  RunSql(scaled_int64, "UPDATE measure SET scale = 2 WHERE category_id = 503;");
  const std::string scaled_double = CopyOfSample("sales.mdc", "scaled-double.mdc");
  RunSql(scaled_double, "UPDATE measure SET scale = -1 WHERE category_id = 506;");
  // Objects that would run a query of the file's own when the loader reads a table.
  const std::string view = CopyOfSample("sales.mdc", "view.mdc");
  RunSql(view, "ALTER TABLE fact RENAME TO fact_rows; CREATE VIEW fact AS "
               "SELECT * FROM fact_rows UNION ALL SELECT * FROM fact_rows;");
  const std::string trigger = CopyOfSample("sales.mdc", "trigger.mdc");
  RunSql(trigger, "CREATE TRIGGER t AFTER INSERT ON text BEGIN SELECT 1; END;");
  const std::string virtual_table = CopyOfSample("sales.mdc", "virtual.mdc");
  RunSql(virtual_table, "CREATE VIRTUAL TABLE notes USING fts4(x);");
  const std::string truncated = CopyOfSample("sales.mdc", "truncated.mdc");
  std::filesystem::resize_file(truncated, std::filesystem::file_size(truncated) / 2);
  const std::string first_page = CopyOfSample("sales.mdc", "first-page.mdc");
  std::filesystem::resize_file(first_page, 4096);
  // A fact table made as the sqlite3 shell's .import makes one keeps its numbers as text.
  const std::string imported = CopyOfSample("sales.mdc", "imported.mdc");
  RunSql(imported,
         "ALTER TABLE fact RENAME TO typed; CREATE TABLE fact (time_id TEXT, "
         "product_id TEXT, region_id TEXT, channel_id TEXT, revenue_cents TEXT, "
         "cost_cents TEXT, units TEXT, discount TEXT); "
         "INSERT INTO fact SELECT * FROM typed ORDER BY rowid; DROP TABLE typed;");

  // The sqlite3 shell's .import stores an empty CSV field as '', also in a typed column.
  const std::string empty_field = CopyOfSample("sales.mdc", "empty-field.mdc");
  RunSql(empty_field, "UPDATE fact SET discount = '' WHERE rowid = 2;");
  const std::string empty_id = CopyOfSample("sales.mdc", "empty-id.mdc");
  RunSql(empty_id, "UPDATE fact SET region_id = '' WHERE rowid = 2;");

  const struct {
    std::string path;
    std::uint16_t status;
    const char* words;
  } cases[] = {
      {folder + "/missing.mdc", ZVDS_E_FILE_NOT_FOUND, "missing.mdc"},
      {text_file, ZVDS_E_NOT_A_CUBE, "not a cube file"},
      {foreign, ZVDS_E_NOT_A_CUBE, "not a cube"},
      {newer, ZVDS_E_NEWER_FORMAT, "format version 3"},
      {twice, ZVDS_E_CORRUPT_CUBE, "used twice"},
      {cyclic, ZVDS_E_CORRUPT_CUBE, "no deeper than its parent"},
      {orphan, ZVDS_E_CORRUPT_CUBE, "leaf category"},
      // A cut file is told as such wherever SQLite first finds a page missing.
      {truncated, ZVDS_E_CORRUPT_CUBE, "The cube file is cut short: it holds "},
      {first_page, ZVDS_E_CORRUPT_CUBE, "The cube file is cut short: it holds 4096 bytes"},
      {cut, ZVDS_E_CORRUPT_CUBE, "The cube file is cut short: it holds "},
      {text_fact, ZVDS_E_CORRUPT_CUBE,
       "Fact row 1 holds text (\"0.25 off\") in its column discount, where a number or nothing "
       "belongs. Numbers are kept as text"},
      {imported, ZVDS_E_CORRUPT_CUBE,
       "Fact row 1 holds text (\"111\") in its column time_id, where an integer belongs. "
       "Numbers are kept as text in a column declared without a numeric type, as the sqlite3 "
       "shell's .import declares"},
      {empty_field, ZVDS_E_CORRUPT_CUBE,
       "Fact row 2 holds text (\"\") in its column discount, where a number or nothing belongs. "
       "The sqlite3 shell's .import stores an empty field of a CSV file as this empty text, "
       "whatever the column's type: set such fields to NULL, which stands for nothing, after the "
       "import (UPDATE fact SET discount = NULL WHERE discount = '')."},
      {empty_id, ZVDS_E_CORRUPT_CUBE,
       "in its column region_id, where an integer belongs. The sqlite3 shell's .import stores an "
       "empty field of a CSV file as this empty text, whatever the column's type; this column "
       "needs a value in every row."},
      {text_stamp, ZVDS_E_CORRUPT_CUBE,
       "column stamp of the table cube holds text (\"soon\") where an integer belongs."},
      {real_id, ZVDS_E_CORRUPT_CUBE,
       "column scale of the table measure holds a real number (2.5) where an integer"},
      {scaled_int64, ZVDS_E_CORRUPT_CUBE, "Measure 503 is of value kind 2, which takes no scale"},
      {scaled_double, ZVDS_E_CORRUPT_CUBE,
       "kind 3, which takes no scale (only kind 1 does); its scale is -1."},
      {view, ZVDS_E_CORRUPT_CUBE, "a view (fact)"},
      {trigger, ZVDS_E_CORRUPT_CUBE, "a trigger (t)"},
      {virtual_table, ZVDS_E_CORRUPT_CUBE, "a virtual table (notes)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    OpenCube cube(session, c.path);
    EXPECT_EQ(cube.connection, 0);
    EXPECT_EQ(zvdsGetError(0), c.status);
    EXPECT_NE(Explanation(0).find(c.words), std::string::npos) << Explanation(0);
    EXPECT_EQ(cube.answer.allocation, nullptr);
  }
}

// A number format is read in the data server's notation; one in the spreadsheet's own would
// reach the worksheet as General, so the cube is refused, naming the measure or cell format.
TEST(Open, NumberFormatsOutsideTheDataServersNotationRefuseTheCube) {
  Session session;
  const struct {
    const char* sql;
    const char* refusal;  // empty: the cube opens
  } cases[] = {
      {"UPDATE measure SET format = '' WHERE category_id = 501", ""},
      {"UPDATE measure SET format = '$#,##0 K~1' WHERE category_id = 501", ""},
      {"UPDATE measure SET format = '0%~30' WHERE category_id = 501", ""},
      {"UPDATE measure SET format = '#,##0.00' WHERE category_id = 501",
       "Measure 501 has the number format \"#,##0.00\", which is not in the data server's"},
      {"UPDATE measure SET format = '0.00E+00~0' WHERE category_id = 503",
       "Measure 503 has the number format \"0.00E+00~0\""},
      {"UPDATE measure SET format = '0E+00~2' WHERE category_id = 503", "Measure 503"},
      {"UPDATE measure SET format = '0%' WHERE category_id = 505", "Measure 505"},
      {"UPDATE measure SET format = '#,##0;(#,##0)~0' WHERE category_id = 501", "Measure 501"},
      {"UPDATE measure SET format = '#,##0~' WHERE category_id = 501", "Measure 501"},
      {"UPDATE measure SET format = '#,##0~2 ' WHERE category_id = 501", "Measure 501"},
      {"UPDATE measure SET format = '#,##0~31' WHERE category_id = 501", "(0 to 30)"},
      {"UPDATE cell_format SET format = '0.0%' WHERE id = 701",
       "Cell format 701 has the number format \"0.0%\""},
  };
  int made = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    const std::string path = CopyOfSample("sales.mdc", "format-" + std::to_string(++made) + ".mdc");
    RunSql(path, std::string(c.sql) + ";");
    OpenCube cube(session, path);
    if (*c.refusal == '\0') {
      EXPECT_NE(cube.connection, 0) << Explanation(0);
      continue;
    }
    EXPECT_EQ(cube.connection, 0);
    EXPECT_EQ(zvdsGetError(0), ZVDS_E_CORRUPT_CUBE);
    EXPECT_NE(Explanation(0).find(c.refusal), std::string::npos) << Explanation(0);
  }
}

TEST(Open, PackedCubeIsRefusedWith149ThenUnpackedInPlace) {
  Session session;
  const std::string packed = CopyOfSample("sales-packed.mdc", "packed.mdc");
  const auto mode = std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                    std::filesystem::perms::group_read | std::filesystem::perms::others_read;
  std::filesystem::permissions(packed, mode);
  {
    OpenCube cube(session, packed);
    EXPECT_EQ(cube.connection, 0);
    EXPECT_EQ(zvdsGetError(0), ZVDS_E_COMPRESSED);
  }
  ASSERT_EQ(zvdsUnpackMDC(packed.c_str()), ZVDS_OK) << Explanation(0);
  OpenCube cube(session, packed);
  EXPECT_NE(cube.connection, 0);
  EXPECT_EQ(std::filesystem::file_size(packed),
            std::filesystem::file_size(SamplePath("sales.mdc")));
  EXPECT_EQ(zvdsUnpackMDC(packed.c_str()), ZVDS_E_NOT_COMPRESSED);
  EXPECT_EQ(std::filesystem::status(packed).permissions(), mode);  // 0644 stays 0644
}

TEST(Open, FailedUnpackLeavesThePackedFileAsItWas) {
  const std::string packed = CopyOfSample("sales-packed.mdc", "packed.mdc");
  const auto size = std::filesystem::file_size(packed);
  zvds::testing::FailNextUnpack(ZVDS_E_WRITE_FAILED, "disk full");
  EXPECT_EQ(zvdsUnpackMDC(packed.c_str()), ZVDS_E_WRITE_FAILED);
  EXPECT_EQ(Explanation(0), "disk full");
  // A damaged packed file is refused and kept as well.
  std::filesystem::resize_file(packed, size - 100);
  EXPECT_EQ(zvdsUnpackMDC(packed.c_str()), ZVDS_E_CORRUPT_CUBE);
  EXPECT_EQ(std::filesystem::file_size(packed), size - 100);
}

class Remote : public ::testing::Test {
protected:
  // The server's folder holds only what the test puts there: other tests of the same process
  // leave their cubes in the folder of CopyOfSample.
  void SetUp() override {
    folder_ = home_ + "/remote-cubes";
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    for (const char* cube : {"sales.mdc", "wide.mdc"})
      std::filesystem::copy_file(SamplePath(cube), folder_ + "/" + cube);
    std::ofstream(folder_ + "/readme.txt") << "not listed";
    ASSERT_TRUE(win::WritePrivateProfileString("Cubes-1", "Folder", folder_.c_str(),
                                               "zvds-servers.ini"));
    ASSERT_TRUE(win::WritePrivateProfileString("Cubes-1", "AllowSaveAs", "0",
                                               "zvds-servers.ini"));
  }
  // A test may leave a link in the servers file's place.
  void TearDown() override {
    std::filesystem::remove(home_ + "/zvds-servers.ini");
    std::filesystem::remove(home_ + "/elsewhere.ini");
  }

  const std::string home_ = std::getenv("ZVXL_HOME");
  std::string folder_;
};

TEST_F(Remote, ServerListsItsCubeFiles) {
  char dbms[] = "ZVDSRemote";
  char server[] = "cubes-1";  // server names ignore case, as the file's sections do
  char list[1024];
  ASSERT_EQ(zvdsGetDBMSList(0, dbms, server, list, 1023), ZVDS_OK) << Explanation(0);
  EXPECT_STREQ(list, "sales.mdc\twide.mdc");
  EXPECT_EQ(zvdsGetDBMSList(0, dbms, server, list, 10), ZVDS_E_BUFFER_TOO_SMALL);
  char unknown[] = "nowhere";
  EXPECT_EQ(zvdsGetDBMSList(0, dbms, unknown, list, 1023), ZVDS_E_UNKNOWN_SERVER);
  zvds::testing::RefuseDBMSList(ZVDS_E_ACCESS_DENIED);
  EXPECT_EQ(zvdsGetDBMSList(0, dbms, server, list, 1023), ZVDS_E_ACCESS_DENIED);
}

TEST_F(Remote, RemoteCubeOpensWithItsPermissionBlock) {
  Session session;
  OpenCube cube(session, "ZVDSRemote;Cubes-1;sales.mdc");
  ASSERT_NE(cube.connection, 0) << Explanation(0);
  EXPECT_STREQ(cube.info.server_type, "ZVDSRemote");
  EXPECT_EQ(std::uint32_t{cube.info.flags} & ZVDS_CUBE_REMOTE, ZVDS_CUBE_REMOTE);
  // Type 2, version 1: mark 1, "SaveasMDC", mark 2, unsigned 0 (AllowSaveAs=0).
  const std::uint8_t expected[] = {0, 0, 0, 24, 200, 2, 210, 1, 1, 204, 9, 'S', 'a', 'v',
                                   'e', 'a', 's', 'M', 'D', 'C', 2, 210, 0, 201};
  ASSERT_NE(cube.answer.permission, nullptr);
  EXPECT_EQ(std::memcmp(cube.answer.permission, expected, sizeof expected), 0);
}

TEST_F(Remote, NamesThatLeaveTheServerFolderAreRefused) {
  Session session;
  for (const char* name : {"ZVDSRemote;Cubes-1;../sales.mdc", "ZVDSRemote;Cubes-1;..",
                           "ZVDSRemote;Other;sales.mdc", "ZVDSRemote;sales.mdc"}) {
    SCOPED_TRACE(name);
    OpenCube cube(session, name);
    EXPECT_EQ(cube.connection, 0);
    EXPECT_NE(zvdsGetError(0), ZVDS_OK);
  }
}

// Links are treated alike everywhere: the servers file, a cube and a packed cube in a link's
// place are refused without being followed, and a server's list does not show them.
TEST_F(Remote, LinksAreNeitherFollowedNorListed) {
  Session session;
  const std::filesystem::path folder = folder_;
  std::filesystem::create_symlink(folder / "sales.mdc", folder / "linked.mdc");
  const std::string packed = CopyOfSample("sales-packed.mdc", "packed.bin");
  std::filesystem::create_symlink(packed, folder / "linked-packed.mdc");
  char dbms[] = "ZVDSRemote";
  char server[] = "Cubes-1";
  char list[1024];
  ASSERT_EQ(zvdsGetDBMSList(0, dbms, server, list, 1023), ZVDS_OK) << Explanation(0);
  EXPECT_STREQ(list, "sales.mdc\twide.mdc");
  {
    OpenCube cube(session, (folder / "linked.mdc").string());
    EXPECT_EQ(cube.connection, 0);
    EXPECT_EQ(zvdsGetError(0), ZVDS_E_ACCESS_DENIED);
  }
  // A folder reached through a link is no link in the cube's place: the cube opens.
  std::filesystem::create_directory_symlink(folder, folder.parent_path() / "linked-folder");
  {
    OpenCube cube(session, (folder.parent_path() / "linked-folder" / "sales.mdc").string());
    EXPECT_NE(cube.connection, 0) << Explanation(0);
  }
  EXPECT_EQ(zvdsUnpackMDC((folder / "linked-packed.mdc").c_str()), ZVDS_E_ACCESS_DENIED);
  EXPECT_TRUE(std::filesystem::is_symlink(folder / "linked-packed.mdc"));
  const std::filesystem::path servers = std::filesystem::path(std::getenv("ZVXL_HOME"));
  std::filesystem::rename(servers / "zvds-servers.ini", servers / "elsewhere.ini");
  std::filesystem::create_symlink(servers / "elsewhere.ini", servers / "zvds-servers.ini");
  EXPECT_EQ(zvdsGetDBMSList(0, dbms, server, list, 1023), ZVDS_E_UNKNOWN_SERVER);
}

// SQLite reads the "-wal" and "-shm" files beside a cube in WAL mode by their names: one that is a
// link or no file is refused by its name and why, not as a damaged cube, and a FIFO is not waited
// on.
TEST(Open, AFileBesideAWalModeCubeThatCannotBeReadIsNamed) {
  namespace fs = std::filesystem;
  const struct {
    const char* suffix;
    const char* put;  // what takes the file's place
    std::uint16_t status;
    const char* words;
  } cases[] = {
      {"-wal", "link", ZVDS_E_ACCESS_DENIED,
       "-wal, which SQLite reads beside the cube file: it is a symbolic link, and the data server "
       "follows none."},
      {"-shm", "link", ZVDS_E_ACCESS_DENIED,
       "-shm, which SQLite reads beside the cube file: it is"},
      {"-wal", "fifo", ZVDS_E_READ_FAILED,
       "-wal, which SQLite reads beside the cube file, is not a file."},
      {"-shm", "fifo", ZVDS_E_READ_FAILED, "-shm, which SQLite reads beside the cube file, is not"},
      {"-wal", "folder", ZVDS_E_READ_FAILED,
       "-wal, which SQLite reads beside the cube file, is not"},
  };
  Session session;
  int number = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.suffix) + " " + c.put);
    const std::string cube =
        CopyOfSample("sales.mdc", "beside-" + std::to_string(++number) + ".mdc");
    zvtest::WalWriter writer(cube);
    ASSERT_TRUE(writer.Ready());
    ASSERT_TRUE(writer.Run("UPDATE fact SET units = units + 1;"));
    const std::string beside = cube + c.suffix;
    fs::rename(beside, beside + ".kept");
    const std::string put = c.put;
    if (put == "link") fs::create_symlink(beside + ".kept", beside);
    if (put == "fifo") {
      ASSERT_EQ(::mkfifo(beside.c_str(), 0644), 0);
    }
    if (put == "folder") fs::create_directory(beside);
    {
      OpenCube open(session, cube);
      EXPECT_EQ(open.connection, 0);
      EXPECT_EQ(zvdsGetError(0), c.status);
      EXPECT_NE(Explanation(0).find(cube + c.words), std::string::npos) << Explanation(0);
    }
    fs::remove(beside);
    fs::rename(beside + ".kept", beside);
  }
}

TEST(Open, InjectedFailuresAndStaleStamps) {
  Session session;
  zvds::testing::FailNextCall(320, "The cube is locked by its owner.");
  {
    OpenCube cube(session, SamplePath("sales.mdc"));
    EXPECT_EQ(cube.connection, 0);
    EXPECT_EQ(zvdsGetError(0), 320);
  }
  zvds::testing::SetStamp(SamplePath("sales-europe.cub"), 7);
  OpenCube sub(session, SamplePath("sales-europe.cub"));
  OpenCube parent(session, SamplePath("sales.mdc"));
  ZVDS_STATUS_RECORD sub_status{};
  ZVDS_STATUS_RECORD parent_status{};
  ASSERT_EQ(zvdsGetStatus(sub.connection, &sub_status), ZVDS_OK);
  ASSERT_EQ(zvdsGetStatus(parent.connection, &parent_status), ZVDS_OK);
  EXPECT_EQ(sub_status.stamp, 7u);
  EXPECT_EQ(parent_status.stamp, 20240601u);
  EXPECT_EQ(parent_status.fact_count, 2808u);
}

// A cube file changed on disk while it is open: the status says so, whatever changed (its size,
// modification time, identity, only its stamp or only SQLite's change counter), and opening it
// again reads the new facts, also when the column image of the old ones is in the cache folder.
TEST(Open, TheStatusTellsOfAChangedCubeFileAndOpeningAgainReadsIt) {
  constexpr std::uint32_t kRevenue = 501;
  const struct {
    const char* name;
    void (*change)(const std::string& cube);
    double factor;  // of the revenue
  } cases[] = {
      {"unchanged", [](const std::string&) {}, 1},
      {"facts and stamp",
       [](const std::string& cube) {
         RunSql(cube, "UPDATE fact SET revenue_cents = revenue_cents * 2; "
                      "UPDATE cube SET stamp = stamp + 1;");
       },
       2},
      // The same size and modification time, another stamp.
      {"stamp only",
       [](const std::string& cube) {
         RunSqlKeepingTime(cube, "UPDATE cube SET stamp = stamp + 1;");
       },
       1},
      // The same size, modification time, inode and stamp, other facts: SQLite's change counter.
      {"rewritten in place",
       [](const std::string& cube) {
         RunSqlKeepingTime(cube, "UPDATE fact SET revenue_cents = -revenue_cents;");
       },
       -1},
      {"replaced",
       [](const std::string& cube) {
         const std::string other = cube + ".new";
         std::filesystem::copy_file(cube, other);
         RunSql(other, "UPDATE fact SET revenue_cents = revenue_cents * 3;");
         std::filesystem::rename(other, cube);
       },
       3},
  };
  Session session;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string cube = CopyOfSample("sales.mdc", std::string(c.name) + ".mdc");
    OpenCube before(session, cube);
    ASSERT_NE(before.connection, 0) << Explanation(0);
    {
      // So that the column image of the facts before is in the cache folder.
      OpenCube again(session, cube);
    }
    const double revenue = ValueOf(XQuery(before.connection, {}, {{kRevenue}})[0]);
    ZVDS_STATUS_RECORD status{};
    ASSERT_EQ(zvdsGetStatus(before.connection, &status), ZVDS_OK);
    EXPECT_EQ(status.flags & ZVDS_CUBE_FILE_CHANGED, 0u);
    c.change(cube);
    ASSERT_EQ(zvdsGetStatus(before.connection, &status), ZVDS_OK);
    EXPECT_EQ((status.flags & ZVDS_CUBE_FILE_CHANGED) != 0, std::string(c.name) != "unchanged");
    OpenCube after(session, cube);
    ASSERT_NE(after.connection, 0) << Explanation(0);
    EXPECT_DOUBLE_EQ(ValueOf(XQuery(after.connection, {}, {{kRevenue}})[0]), revenue * c.factor);
    ASSERT_EQ(zvdsGetStatus(after.connection, &status), ZVDS_OK);
    EXPECT_EQ(status.flags & ZVDS_CUBE_FILE_CHANGED, 0u);
  }
}

// Connections to one cube file share one reading of each version of it: while the file stays as an
// open connection read it, another open reads nothing (it writes no column image of the facts,
// the first one's having been removed); once it changed, the first open reads it again and the
// next shares that reading, while the connection of the version before keeps its numbers.
TEST(Open, ConnectionsShareOneReadingOfEachVersionOfTheCubeFile) {
  namespace fs = std::filesystem;
  constexpr std::uint32_t kRevenue = 501;
  Session session;
  const std::string cube = CopyOfSample("sales.mdc", "shared.mdc");
  const std::string image = zvds::FactImagePath(fs::canonical(cube));
  const auto revenue = [](const OpenCube& open) {
    return ValueOf(XQuery(open.connection, {}, {{kRevenue}})[0]);
  };
  OpenCube first(session, cube);
  ASSERT_NE(first.connection, 0) << Explanation(0);
  ASSERT_TRUE(fs::remove(image));
  {
    OpenCube again(session, cube);
    ASSERT_NE(again.connection, 0) << Explanation(0);
    EXPECT_FALSE(fs::exists(image));
    EXPECT_DOUBLE_EQ(revenue(again), revenue(first));
  }
  RunSql(cube, "UPDATE fact SET revenue_cents = revenue_cents * 2;");
  OpenCube changed(session, cube);
  ASSERT_NE(changed.connection, 0) << Explanation(0);
  EXPECT_TRUE(fs::remove(image));
  OpenCube shared(session, cube);
  ASSERT_NE(shared.connection, 0) << Explanation(0);
  EXPECT_FALSE(fs::exists(image));
  EXPECT_DOUBLE_EQ(revenue(changed), 2 * revenue(first));
  EXPECT_DOUBLE_EQ(revenue(shared), revenue(changed));
}

// A writer in SQLite's WAL mode that keeps the cube file open commits into the "-wal" file beside
// it, and the cube file keeps its size, time, inode and change counter: the connection that read
// the file before tells of each change, and opening it again shows what SQLite reads, never the
// column image of the facts before. The image stands for the facts only while the "-wal" file
// holds nothing, as after the writer copied its changes back.
TEST(Open, ChangesAWriterKeepsInTheWalFileAreSeen) {
  constexpr std::uint32_t kRevenue = 501;
  const struct {
    const char* sql;
    double factor;  // of the revenue
    bool mapped;    // whether the second open took the facts from the image
  } steps[] = {
      {"", 1, true},
      {"UPDATE fact SET revenue_cents = revenue_cents * 2;", 2, false},
      {"UPDATE fact SET revenue_cents = revenue_cents * 3;", 6, false},
      {"PRAGMA wal_checkpoint(TRUNCATE);", 6, true},
      {"UPDATE fact SET revenue_cents = -revenue_cents;", -6, false},
  };
  Session session;
  const std::string cube = CopyOfSample("sales.mdc", "wal.mdc");
  std::unique_ptr<OpenCube> before = std::make_unique<OpenCube>(session, cube);
  ASSERT_NE(before->connection, 0) << Explanation(0);
  const double revenue = ValueOf(XQuery(before->connection, {}, {{kRevenue}})[0]);
  zvtest::WalWriter writer(cube);
  ASSERT_TRUE(writer.Ready());
  double shown = 1;
  for (const auto& step : steps) {
    SCOPED_TRACE(step.sql);
    ASSERT_TRUE(writer.Run(step.sql));
    ZVDS_STATUS_RECORD status{};
    ASSERT_EQ(zvdsGetStatus(before->connection, &status), ZVDS_OK);
    if (step.factor != shown) EXPECT_NE(status.flags & ZVDS_CUBE_FILE_CHANGED, 0u);
    for (const bool second : {false, true}) {
      // A connection open on this version would lend the second open its reading.
      if (second) before.reset();
      auto after = std::make_unique<OpenCube>(session, cube);
      ASSERT_NE(after->connection, 0) << Explanation(0);
      if (second) EXPECT_EQ(zvds::testing::LastOpenMappedFactImage(), step.mapped);
      EXPECT_DOUBLE_EQ(ValueOf(XQuery(after->connection, {}, {{kRevenue}})[0]),
                       revenue * step.factor);
      ASSERT_EQ(zvdsGetStatus(after->connection, &status), ZVDS_OK);
      EXPECT_EQ(status.flags & ZVDS_CUBE_FILE_CHANGED, 0u);
      before = std::move(after);
    }
    shown = step.factor;
  }
}

}  // namespace
