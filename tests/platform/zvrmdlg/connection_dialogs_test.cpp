/*
 * Checks what the connection and open dialogs hand back to a caller, and which window they belong
 * to. The dialogs are modal, so each test arranges the answer before the call, as a queued button,
 * a typed script or an input source in scope. For the connection dialog, a non-zero return comes
 * with the text in the result buffer, while zero means either a cancel, with cause 0, or a
 * failure, with another cause.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/modal_loop.h"
#include "ui/script_driver.h"
#include "ui/window_api.h"
#include "win/modal_testing.h"
#include "zvds/param_block.h"
#include "zvrmdlg/zvrmdlg.h"
#include "zvrmdlg/zvrmdlg_testing.h"

namespace {

// The cause starts at -1, so a 0 after the call proves that the call wrote it.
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
  // Only the bare name is joined to the start folder; an absolute path and a "ZVDSRemote;"
  // connection come back unchanged.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.choice);
    Buffers b;
    zvrmdlg::testing::SetConnectionChoice(c.choice);
    win::QueueModalAnswer(win::IDOK);
    EXPECT_NE(zvdsConnectionDialogs(7, b.result, 4096, b.folder, 4096, &b.cause, 0), 0);
    EXPECT_STREQ(b.result, c.connection);
    EXPECT_EQ(b.cause, 0);
  }
}

// A person types the cube's name over the choice the dialog starts with.
TEST(ConnectionDialogs, APersonTypesTheCube) {
  Buffers b;
  zvrmdlg::testing::SetConnectionChoice("sales.mdc");
  // The script first expects the preset choice, then replaces it, so the result must come from the
  // typed text.
  ui::ScriptDriver person(R"([Connect to a Cube] expect "Cube or connection:" "sales.mdc"
type "Cube or connection:" "budget.mdc"
ok)");
  ui::InputSourceScope scope(person);
  EXPECT_NE(zvdsConnectionDialogs(0, b.result, 4096, b.folder, 4096, &b.cause, 0), 0);
  EXPECT_TRUE(person.Failures().empty()) << person.Failures().front();
  EXPECT_STREQ(b.result, "/data/cubes/budget.mdc");
}

// Both dialogs belong to the window the caller hands the data server.
TEST(ConnectionDialogs, TheDialogsBelongToTheCallersWindow) {
  struct OwnerProbe : ui::InputSource {
    bool Step(const ui::ModalRun& run) override {
      // The owner is read while the dialog is still open; cancelling then ends it without needing
      // a choice.
      owner = ui::GetOwner(run.window);
      return ui::EndDialog(run.window, win::IDCANCEL);
    }
    ui::HWND owner = ui::kNoWindow;
  };
  const ui::HWND parent = ui::CreateWindowEx({0, "Static", "", 0, {}, ui::kNoWindow, 0});
  Buffers b;
  OwnerProbe connection;
  {
    ui::InputSourceScope scope(connection);
    zvdsConnectionDialogs(parent, b.result, 4096, b.folder, 4096, &b.cause, 0);
  }
  EXPECT_EQ(connection.owner, parent);

  zvds::ParamBlockWriter request(9, 1);
  request.UserMark(2);
  request.String("/data/cubes");
  const std::vector<std::uint8_t> block = request.Close();
  const std::uint8_t* answer = nullptr;
  OwnerProbe open;
  {
    // The probe answers only while the scope lives, so each dialog gets its own probe and block.
    ui::InputSourceScope scope(open);
    zvdsOpenDialog(parent, block.data(), &answer);
  }
  EXPECT_EQ(open.owner, parent);
}

TEST(ConnectionDialogs, CancelAndAChoiceTooLongForTheBuffer) {
  Buffers b;
  zvrmdlg::testing::SetConnectionChoice("sales.mdc");
  win::QueueModalAnswer(win::IDCANCEL);
  EXPECT_EQ(zvdsConnectionDialogs(0, b.result, 4096, b.folder, 4096, &b.cause, 0), 0);
  EXPECT_EQ(b.cause, 0);
  EXPECT_STREQ(b.result, "");
  // 5000 characters cannot fit the 4096-byte buffer. The call must report a cause and leave the
  // result empty, not cut short.
  zvrmdlg::testing::SetConnectionChoice(std::string(5000, 'a'));
  win::QueueModalAnswer(win::IDOK);
  EXPECT_EQ(zvdsConnectionDialogs(0, b.result, 4096, b.folder, 4096, &b.cause, 0), 0);
  EXPECT_NE(b.cause, 0);
  EXPECT_STREQ(b.result, "");
}

}  // namespace
