/*
 * Checks how a modal dialog runs: which windows it disables, where its input comes from and how it
 * ends without any. LoopDialog records what happens inside DoModal, and OneStep supplies a single
 * action. The loop delivers posted messages first, then asks the sources from the last pushed to
 * the first, then takes a queued answer, and at last cancels the dialog itself.
 */
#include "ui/modal_loop.h"

#include <gtest/gtest.h>

#include "ui/dialog.h"
#include "ui/message_queue.h"
#include "ui/resources.h"
#include "ui/user_input.h"
#include "ui/window_table.h"
#include "win/modal_testing.h"

namespace ui {
namespace {

constexpr int kTemplate = 9100;

void AddTemplate() {
  AddDialogTemplate(
      {kTemplate,
       "DLoopTest",
       "Loop",
       WS_CAPTION,
       0,
       {0, 0, 120, 60},
       {{"Button", IDOK, "OK", WS_VISIBLE | BS_DEFPUSHBUTTON | WS_TABSTOP, {5, 40, 55, 54}},
        {"Button", IDCANCEL, "Cancel", WS_VISIBLE | WS_TABSTOP, {60, 40, 110, 54}}}});
}

// Records what the dialog saw; its Cancel may be refused.
class LoopDialog : public CDialog {
public:
  // The base class only needs the id here; the template has to be registered by the time DoModal
  // runs.
  LoopDialog() : CDialog(kTemplate) { AddTemplate(); }
  void OnOK() override {
    // Read before the base call, which ends the dialog. The field starts as true, so the owner
    // test also fails if OnOK is not reached.
    main_enabled_while_running = ui::IsWindowEnabled(kSpreadsheetMainWindow);
    CDialog::OnOK();
  }
  void OnCancel() override {
    ++cancels;
    if (!refuse_cancel) CDialog::OnCancel();
  }
  bool refuse_cancel = false;
  int cancels = 0;
  bool main_enabled_while_running = true;
};

// Gives each window it is asked for one scripted step, then nothing.
class OneStep : public InputSource {
public:
  explicit OneStep(std::function<void(HWND)> step) : step_(std::move(step)) {}
  bool Step(const ModalRun& run) override {
    // The flag belongs to the source, not to a window: a second dialog finds it spent and the loop
    // moves on to the next source.
    if (used_) return false;
    used_ = true;
    step_(run.window);
    return true;
  }

private:
  std::function<void(HWND)> step_;
  bool used_ = false;
};

class ModalLoop : public ::testing::Test {
protected:
  void SetUp() override { win::SetMainWindow(kSpreadsheetMainWindow); }
  void TearDown() override { win::SetMainWindow(kNoWindow); }
};

TEST_F(ModalLoop, DisablesTheOwnerChainWhileItRuns) {
  LoopDialog dialog;
  OneStep ok([](HWND window) { PressButton(window, IDOK); });
  InputSourceScope scope(ok);
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_FALSE(dialog.main_enabled_while_running);
  EXPECT_TRUE(IsWindowEnabled(kSpreadsheetMainWindow));
}

TEST_F(ModalLoop, WithoutInputADialogIsEscapedAndLogged) {
  LoopDialog dialog;
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[Loop] -> Cancel\n");
  EXPECT_EQ(dialog.cancels, 1);
}

TEST_F(ModalLoop, ADialogThatRefusesEscapeIsStillClosed) {
  LoopDialog dialog;
  dialog.refuse_cancel = true;
  ::testing::internal::CaptureStderr();
  // Cancel is tried once and refused, then the loop closes the dialog with the same answer, so a
  // stubborn dialog cannot hang it.
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(dialog.cancels, 1);
}

TEST_F(ModalLoop, TheLastPushedSourceIsAskedFirstAndQueuedAnswersLast) {
  win::QueueModalAnswer(IDOK);
  OneStep lower([](HWND window) { PressButton(window, IDCANCEL); });
  OneStep upper([](HWND window) { PressButton(window, IDOK); });
  InputSourceScope lower_scope(lower);
  InputSourceScope upper_scope(upper);
  // The third IDOK must come from the queue, since an unattended dialog would answer IDCANCEL.
  const int expected[] = {IDOK, IDCANCEL, IDOK};  // upper, lower, then the queued answer
  for (int answer : expected) {
    LoopDialog dialog;
    EXPECT_EQ(dialog.DoModal(), answer);
  }
  EXPECT_EQ(win::PendingModalAnswers(), 0u);
}

TEST_F(ModalLoop, PostedMessagesAreDeliveredBeforeInputIsTaken) {
  LoopDialog dialog;
  // The step only posts the command and is then used up. If the loop looked for input again before
  // delivering it, the dialog would be cancelled instead of answering IDOK.
  OneStep post(
      [](HWND window) { PostMessage(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0); });
  InputSourceScope scope(post);
  EXPECT_EQ(dialog.DoModal(), IDOK);
}

TEST_F(ModalLoop, MissingTemplateAnswersMinusOne) {
  // No template has this id, so no window opens and -1 sets the failure apart from a button's id.
  CDialog dialog(424242);
  EXPECT_EQ(dialog.DoModal(), -1);
}

}  // namespace
}  // namespace ui
