#include <gtest/gtest.h>

#include <string>

#include "win/modal_testing.h"
#include "zvrmdlg/zvrmdlg.h"
#include "zvrmdlg/zvrmdlg_testing.h"

namespace {

struct Buffers {
  char result[4096] = {};
  char folder[4096] = "/data/cubes";
  std::int32_t cause = -1;
};

TEST(ConnectionDialogs, OkGivesTheChoiceResolvedAgainstTheStartFolder) {
  const struct {
    const char* choice;
    const char* connection;
  } cases[] = {
      {"sales.mdc", "/data/cubes/sales.mdc"},
      {"/elsewhere/x.mdc", "/elsewhere/x.mdc"},
      {"ZVDSRemote;srv;sales.mdc", "ZVDSRemote;srv;sales.mdc"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.choice);
    Buffers b;
    zvrmdlg::testing::SetConnectionChoice(c.choice);
    win::QueueModalAnswer(win::IDOK);
    EXPECT_NE(zvdsConnectionDialogs(7, b.result, 4096, b.folder, 4096, &b.cause, 0), 0);
    EXPECT_STREQ(b.result, c.connection);
    EXPECT_EQ(b.cause, 0);
  }
  const auto asked = win::AskedModals();
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ(asked.back().kind, win::ModalKind::Dialog);
  EXPECT_EQ(asked.back().text, "zvdsConnectionDialogs");
  EXPECT_EQ(asked.back().owner, 7u);
}

TEST(ConnectionDialogs, CancelAndAChoiceTooLongForTheBuffer) {
  Buffers b;
  zvrmdlg::testing::SetConnectionChoice("sales.mdc");
  win::QueueModalAnswer(win::IDCANCEL);
  EXPECT_EQ(zvdsConnectionDialogs(0, b.result, 4096, b.folder, 4096, &b.cause, 0), 0);
  EXPECT_EQ(b.cause, 0);
  EXPECT_STREQ(b.result, "");
  zvrmdlg::testing::SetConnectionChoice(std::string(5000, 'a'));
  win::QueueModalAnswer(win::IDOK);
  EXPECT_EQ(zvdsConnectionDialogs(0, b.result, 4096, b.folder, 4096, &b.cause, 0), 0);
  EXPECT_NE(b.cause, 0);
  EXPECT_STREQ(b.result, "");
}

}  // namespace
