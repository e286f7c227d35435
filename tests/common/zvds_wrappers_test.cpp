/*
 * Checks the wrappers that ask for a connection, read a category's texts and list a server's
 * cubes. The dialogs run without a user: a test sets the choice and queues the button before the
 * call. Category texts are read from a sample cube held open by OpenSample, and the server list
 * from cubes copied into the home folder. Output strings are filled with old content first, to
 * show which failures leave them alone.
 */
#include "common/zvds_wrappers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "win/home.h"
#include "win/modal_testing.h"
#include "win/profile.h"
#include "zvds/zvds.h"
#include "zvds/zvds_testing.h"
#include "zvrmdlg/zvrmdlg_testing.h"

namespace {

using Strings = std::vector<std::string>;

std::string Sample(const char* file) { return std::string(ZVDS_SAMPLES_DIR) + "/" + file; }

// One sample cube open for the length of a test.
class OpenSample {
public:
  explicit OpenSample(const char* file) : handle_(zvdsInitialEx(0, init_answer_)) {
    connection_ = zvdsOpenEx(handle_, Sample(file).c_str(), 0, 0, nullptr, nullptr, 0, 0, 0,
                             &info_, &answer_);
  }
  // The order matters: the open answer is released while its connection still exists, then the
  // connection is closed, and the library handle that it was opened from goes last.
  ~OpenSample() {
    zvdsDestroyAllocatedObject(connection_, ZVDS_OBJECT_OPEN_ANSWER, &answer_);
    zvdsClose(connection_);
    zvdsFinal(handle_);
  }
  std::uint16_t connection() const { return connection_; }

private:
  // Has to stay declared before handle_: members are initialised in this order, and the call that
  // yields the handle is given this buffer.
  std::uint8_t init_answer_[ZVDS_INIT_ANSWER_SIZE] = {};
  std::uint32_t handle_;
  std::uint16_t connection_ = 0;
  ZVDS_CUBE_INFO info_{};
  ZVDS_OPEN_ANSWER answer_{};
};

TEST(GetConnectionStringFromZVDS, MapsTheDialogsAnswers) {
  std::string connection = "old";
  // Choice and button must both be set before the call, as the dialog is modal and finds its
  // answer waiting.
  zvrmdlg::testing::SetConnectionChoice("ZVDSRemote;srv;Sales");
  win::QueueModalAnswer(win::IDOK);
  EXPECT_EQ(GetConnectionStringFromZVDS(connection, true, 7), 0);
  EXPECT_EQ(connection, "ZVDSRemote;srv;Sales");

  // A file name is taken from the current folder, where the dialogs start.
  zvrmdlg::testing::SetConnectionChoice("sales.mdc");
  win::QueueModalAnswer(win::IDOK);
  EXPECT_EQ(GetConnectionStringFromZVDS(connection, false, 0), 0);
  EXPECT_EQ(connection, (std::filesystem::current_path() / "sales.mdc").string());

  // OK with nothing chosen is not a success: it answers 3 and empties the connection.
  zvrmdlg::testing::SetConnectionChoice("");
  win::QueueModalAnswer(win::IDOK);
  EXPECT_EQ(GetConnectionStringFromZVDS(connection, false, 0), 3);
  EXPECT_EQ(connection, "");
}

TEST(GetConnectionStringFromZVDS, FailuresNeverAnswerZero) {
  // A choice too long for the result buffer: the dialogs fail with a cause.
  std::string connection = "old";
  zvrmdlg::testing::SetConnectionChoice("ZVDSRemote;srv;" + std::string(5000, 'c'));
  win::QueueModalAnswer(win::IDOK);
  // The same answer 3 as for an empty choice, but here the old connection is kept.
  EXPECT_EQ(GetConnectionStringFromZVDS(connection, false, 0), 3);
  EXPECT_EQ(connection, "old");

  // Cancelled: no cause, and the connection is emptied.
  win::QueueModalAnswer(win::IDCANCEL);
  EXPECT_EQ(GetConnectionStringFromZVDS(connection, false, 0), 2);
  EXPECT_EQ(connection, "");
}

TEST(GetCategoryText, TextsOfACategory) {
  const OpenSample sales("sales.mdc");
  ASSERT_NE(sales.connection(), 0);
  std::string text = "old";
  EXPECT_EQ(GetCategoryText(sales.connection(), 304, ZVDS_TEXT_LABEL, text), ZVDS_OK);
  EXPECT_EQ(text, "\xD6sterreich");
  EXPECT_EQ(GetCategoryText(sales.connection(), 304, ZVDS_TEXT_CODE, text), ZVDS_OK);
  EXPECT_EQ(text, "AT");

  // Reset once, then three different failures follow; the check at the end shows that none of them
  // wrote to the text.
  text = "old";
  EXPECT_EQ(GetCategoryText(sales.connection(), 304, ZVDS_TEXT_SYMBOL, text), ZVDS_E_NOT_FOUND);
  EXPECT_EQ(GetCategoryText(0, 304, ZVDS_TEXT_LABEL, text), ZVDS_E_INVALID_CONNECTION);
  zvds::testing::FailNextCall(ZVDS_E_READ_FAILED, "injected");
  EXPECT_EQ(GetCategoryText(sales.connection(), 304, ZVDS_TEXT_LABEL, text), ZVDS_E_READ_FAILED);
  EXPECT_EQ(text, "old");
}

// The measure of the wide sample has no number format: an empty text, found.
TEST(GetCategoryText, EmptyTextIsFound) {
  const OpenSample wide("wide.mdc");
  ASSERT_NE(wide.connection(), 0);
  std::string text = "old";
  // The code is what tells an empty text from a missing one, which answers ZVDS_E_NOT_FOUND.
  EXPECT_EQ(GetCategoryText(wide.connection(), 5000, ZVDS_TEXT_FORMAT, text), ZVDS_OK);
  EXPECT_EQ(text, "");
}

TEST(GetDBList, CubesOfARemoteServer) {
  const std::filesystem::path folder = win::HomeFolder() + "/cubes";
  // The folder has to exist before the copies, since copy_file does not create it.
  std::filesystem::create_directories(folder);
  for (const char* cube : {"sales.mdc", "wide.mdc"})
    std::filesystem::copy_file(Sample(cube), folder / cube);
  // The server's name is the section of the ini file, and Folder says where its cubes lie.
  // "nowhere" has no section, so it is an unknown server.
  ASSERT_TRUE(win::WritePrivateProfileString("Cubes-1", "Folder", folder.c_str(),
                                             "zvds-servers.ini"));

  Strings names = {"old"};
  EXPECT_EQ(GetDBList(0, "ZVDSRemote", "Cubes-1", names), ZVDS_OK);
  EXPECT_EQ(names, (Strings{"sales.mdc", "wide.mdc"}));

  names = {"old"};
  EXPECT_EQ(GetDBList(0, "ZVDSRemote", "nowhere", names), ZVDS_E_UNKNOWN_SERVER);
  // This server was listed successfully above, so the refusal can only come from this hook.
  zvds::testing::RefuseDBMSList(ZVDS_E_ACCESS_DENIED);
  EXPECT_EQ(GetDBList(0, "ZVDSRemote", "Cubes-1", names), ZVDS_E_ACCESS_DENIED);
  // Neither failed call may clear or extend the list.
  EXPECT_EQ(names, (Strings{"old"}));
}

}  // namespace
