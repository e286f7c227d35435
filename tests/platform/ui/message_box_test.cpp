/*
 * Checks message boxes as windows that an input source can read and press, and the answers they
 * give when nobody does. A box goes first to a PressOnce source in scope; a queued answer presses
 * its button without one, and a box left alone takes its default button and logs the result to
 * stderr.
 */
#include "ui/message_box.h"

#include <gtest/gtest.h>

#include "ui/messages.h"
#include "ui/modal_loop.h"
#include "ui/user_input.h"
#include "ui/window_api.h"
#include "win/modal_testing.h"

namespace ui {
namespace {

// Reads the box it is given and presses one button of it.
class PressOnce : public InputSource {
public:
  explicit PressOnce(std::function<bool(HWND)> press) : press_(std::move(press)) {}
  bool Step(const ModalRun& run) override {
    // The flag is set before the press, so a press that does not close the box is not repeated:
    // the next Step returns false and the box goes unattended.
    if (pressed_) return false;
    pressed_ = true;
    caption = GetWindowText(run.window);
    text = GetWindowText(GetDlgItem(run.window, IDC_STATIC));
    for (HWND child : GetChildren(run.window))
      if (GetClassName(child) == "Button") buttons.push_back(GetWindowText(child));
    // Passes on whether the press took effect, which tells the loop if input was given.
    return press_(run.window);
  }
  std::string caption;
  std::string text;
  std::vector<std::string> buttons;

private:
  std::function<bool(HWND)> press_;
  bool pressed_ = false;
};

TEST(MessageBoxWindow, ModalServiceShowsItsBoxesOnTheModel) {
  win::SetApplicationName("Zorvane for Excel");
  PressOnce no([](HWND box) { return PressButton(box, win::IDNO); });
  InputSourceScope scope(no);
  EXPECT_EQ(win::AfxMessageBox("Remove the subset?", win::MB_YESNOCANCEL), win::IDNO);
  EXPECT_EQ(no.caption, "Zorvane for Excel");
  EXPECT_EQ(no.text, "Remove the subset?");
  EXPECT_EQ(no.buttons, (std::vector<std::string>{"&Yes", "&No", "Cancel"}));
}

TEST(MessageBoxWindow, UnattendedBoxAnswersItsDefaultAndLogsAsTheService) {
  win::SetMainWindow(12);
  ::testing::internal::CaptureStderr();
  // No source is in scope and no answer is queued, so the second button, No, decides.
  EXPECT_EQ(win::MessageBox(win::kNoWindow, "Save?", "Saving", win::MB_YESNO | win::MB_DEFBUTTON2),
            win::IDNO);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[Saving] Save? -> No\n");
  // The main window is shared by the whole process, so it is reset for the tests that follow.
  win::SetMainWindow(win::kNoWindow);
}

TEST(MessageBoxWindow, QueuedAnswerPressesThatButton) {
  win::QueueModalAnswer(win::IDRETRY);
  EXPECT_EQ(win::AfxMessageBox("Busy.", win::MB_RETRYCANCEL), win::IDRETRY);
  EXPECT_EQ(win::PendingModalAnswers(), 0u);
}

TEST(MessageBoxWindow, EscapeAnswersCancelOrTheOnlyOkAndIsIgnoredOtherwise) {
  struct Case {
    std::uint32_t style;
    std::int32_t answer;
  };
  // Without Cancel or a lone OK, Escape does nothing and the default answers in the end.
  const Case cases[] = {{win::MB_OK, win::IDOK},
                        {win::MB_OKCANCEL, win::IDCANCEL},
                        {win::MB_YESNOCANCEL, win::IDCANCEL},
                        {win::MB_YESNO | win::MB_DEFBUTTON2, win::IDNO}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    // In the Yes/No case the key closes nothing and the source is then spent, so IDNO comes from
    // MB_DEFBUTTON2. That ending is logged, hence the captured stderr.
    PressOnce escape([](HWND box) { return PressKey(box, VK_ESCAPE); });
    InputSourceScope scope(escape);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(win::AfxMessageBox("Go on?", c.style), c.answer);
    ::testing::internal::GetCapturedStderr();
  }
}

}  // namespace
}  // namespace ui
