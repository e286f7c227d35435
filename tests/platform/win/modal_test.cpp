/*
 * Checks how message boxes and dialogs are answered with nobody at the screen. A queued answer is
 * used first; without one, the default button (or Cancel for a dialog) answers and a line goes to
 * stderr. Requests that are shown are recorded for AskedModals, and HeldBoxes delays the boxes
 * that only inform. Several tests count on an empty queue and an empty record when they start.
 */
#include "win/modal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "win/error_codes.h"
#include "win/last_error.h"
#include "win/modal_testing.h"

namespace win {
namespace {

TEST(Modal, UnscriptedBoxAnswersItsDefaultButton) {
  struct Case {
    std::uint32_t style;
    std::int32_t answer;
  };
  // The button set and the default-button bits decide the answer; the icon bits do not affect it.
  // MB_YESNOCANCEL with MB_DEFBUTTON3, for example, picks the third button, Cancel.
  const Case cases[] = {
      {MB_OK, IDOK},
      {MB_ICONWARNING, IDOK},
      {MB_OKCANCEL | MB_ICONEXCLAMATION, IDOK},
      {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
      {MB_OKCANCEL | MB_DEFBUTTON3, IDOK},  // no third button: the first is the default
      {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY},
      {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
      {MB_YESNO | MB_ICONQUESTION, IDYES},
      {MB_YESNO | MB_DEFBUTTON2, IDNO},
      {MB_RETRYCANCEL | MB_ICONERROR, IDRETRY},
  };
  // Unscripted boxes log to stderr; capturing and discarding that keeps it out of the test's
  // output.
  testing::internal::CaptureStderr();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    EXPECT_EQ(MessageBox(kNoWindow, "Proceed?", "Title", c.style), c.answer);
  }
  testing::internal::GetCapturedStderr();
}

// As a person sees the box: its caption, its lines on one, and the button that answered it.
TEST(Modal, UnscriptedBoxIsLoggedAsOneLiteralLine) {
  SetMainWindow(12);
  testing::internal::CaptureStderr();
  // The %s must come out literally, not be taken as a format, and the newline must turn into a
  // blank so that the log entry stays on one line.
  MessageBox(kNoWindow, "Could not open %s.\nFile name: C:\\x.tmp", "Saving", MB_YESNO);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "[Saving] Could not open %s. File name: C:\\x.tmp -> Yes\n");
}

TEST(Modal, ScriptedAnswersAreGivenInOrderAndRequestsRecorded) {
  SetMainWindow(12);
  SetApplicationName("Zorvane for Excel");
  QueueModalAnswer(IDNO);
  QueueModalAnswer(IDCANCEL);

  EXPECT_EQ(MessageBox(kNoWindow, "Remove?", "Subset", MB_YESNO | MB_ICONEXCLAMATION), IDNO);
  // This call takes neither owner nor caption: the main window 12 and the application name fill
  // them in, as the expected record shows.
  EXPECT_EQ(AfxMessageBox("Cleared.", MB_OKCANCEL), IDCANCEL);
  EXPECT_EQ(PendingModalAnswers(), 0u);

  const std::vector<ModalRequest> expected = {
      {ModalKind::MessageBox, 12, "Remove?", "Subset", MB_YESNO | MB_ICONEXCLAMATION},
      {ModalKind::MessageBox, 12, "Cleared.", "Zorvane for Excel", MB_OKCANCEL},
  };
  EXPECT_EQ(AskedModals(), expected);
  ClearAskedModals();
  EXPECT_TRUE(AskedModals().empty());
}

TEST(Modal, ExplicitOwnerIsKeptAndClearedMainWindowLeavesNone) {
  SetMainWindow(12);
  QueueModalAnswer(IDOK);
  QueueModalAnswer(IDOK);
  // An explicit owner wins over the main window 12.
  MessageBox(40, "Owned", "", MB_OK);
  SetMainWindow(kNoWindow);
  AfxMessageBox("Unowned");

  auto asked = AskedModals();
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0].owner, 40u);
  EXPECT_EQ(asked[1].owner, kNoWindow);
  EXPECT_EQ(MainWindow(), kNoWindow);
}

TEST(Modal, DialogRequestsTakeAnyScriptedAnswerAndDefaultToCancel) {
  // A dialog's result is not checked against a set of buttons, so 64 is accepted; a message box
  // would end the test instead.
  QueueModalAnswer(64);
  EXPECT_EQ(AskModal({ModalKind::Dialog, 3, "DSubsetFind", "", 0}), 64);

  testing::internal::CaptureStderr();
  // The queue is empty again, so this one falls back to Cancel and is logged.
  EXPECT_EQ(AskModal({ModalKind::Dialog, 3, "DRankOptions", "", 0}), IDCANCEL);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "[DRankOptions] -> Cancel\n");
  EXPECT_EQ(AskedModals().size(), 2u);
}

TEST(Modal, UnknownButtonSetShowsNothing) {
  SetLastError(0);
  EXPECT_EQ(MessageBox(kNoWindow, "Text", "Title", 0x7), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_MSGBOX_STYLE);
  EXPECT_TRUE(AskedModals().empty());
}

std::vector<std::string> AskedTexts() {
  std::vector<std::string> texts;
  for (const ModalRequest& request : AskedModals()) texts.push_back(request.text);
  return texts;
}

// Boxes that only tell wait for the step that holds them: shown in order when it says so,
// dropped when it ends without; a box that asks shows the ones held before it first.
TEST(Modal, HeldBoxesWaitInOrderAndAreDroppedUnlessShown) {
  const auto box = [](const char* text, std::uint32_t style = MB_OK) {
    return MessageBox(kNoWindow, text, "Saving", style);
  };
  testing::internal::CaptureStderr();
  {
    // The block matters: leaving it destroys the holder and drops whatever is still waiting.
    HeldBoxes held;
    // A held box returns its default answer at once, although nothing has been shown or recorded
    // yet.
    EXPECT_EQ(box("first"), IDOK);
    EXPECT_EQ(box("warned", MB_ICONWARNING), IDOK);
    EXPECT_TRUE(AskedModals().empty());
    // The held boxes take their answers first, as they would have unheld.
    for (const std::int32_t answer : {IDOK, IDOK, IDNO}) QueueModalAnswer(answer);
    // This box needs a real answer, so the two held ones are shown first and use up both IDOK
    // answers, which leaves IDNO for the question.
    EXPECT_EQ(box("Replace?", MB_YESNO), IDNO);
    box("after");
    EXPECT_EQ(AskedTexts(), (std::vector<std::string>{"first", "warned", "Replace?"}));
    held.Show();
    // Show does not end the holding, so this box waits again and is lost at the closing brace.
    box("dropped");
  }
  box("unheld");
  // The first three boxes had scripted answers and are therefore not logged.
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "[Saving] after -> OK\n[Saving] unheld -> OK\n");
  EXPECT_EQ(AskedTexts(),
            (std::vector<std::string>{"first", "warned", "Replace?", "after", "unheld"}));
}

TEST(ModalDeathTest, ScriptedAnswerWithoutSuchButtonEndsTheTest) {
  // IDCANCEL is 2, and an MB_OK box has no such button.
  QueueModalAnswer(IDCANCEL);
  EXPECT_DEATH(MessageBox(kNoWindow, "Done.", "Title", MB_OK),
               "scripted answer 2 is not a button of the box \\[Title\\] Done\\.");
}

}  // namespace
}  // namespace win
