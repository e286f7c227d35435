// Context help: F1 on the focus and a click in What's This? mode ask for help with a record of the
// window asked about, its help context and the mouse's point; the request goes up to the window
// that takes it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>

#include "ui/controls/tool_bar.h"
#include "ui/cursor.h"
#include "ui/driver_step.h"
#include "ui/message_queue.h"
#include "ui/resource_file.h"
#include "ui/user_input.h"
#include "ui/window_text.h"
#include "ui_fixture.h"

namespace ui {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// A dialog that takes every help request that reaches it and keeps its record.
class HelpTaker : public testing::RecordingWindow {
public:
  HelpTaker() {
    MapMessage(WM_HELP, [this](WPARAM, LPARAM info) {
      asked = *reinterpret_cast<const HELPINFO*>(info);
      return TRUE;
    });
  }

  // The record of the last request, forgotten once read.
  std::optional<HELPINFO> Asked() { return std::exchange(asked, std::nullopt); }

  std::optional<HELPINFO> asked;
};

HWND Child(HWND parent, int id, std::uint32_t context = 0) {
  const HWND child = CreateWindowEx(
      {0, "Edit", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, {10, 10, 110, 30}, parent, id});
  SetWindowContextHelpId(child, context);
  return child;
}

// F1 asks about the focus with its own context, else that of the nearest window holding it; the
// request goes up through parents and, from a top-level window, to its owner.
TEST(ContextHelp, FOneAsksAboutTheFocusWithTheContextItOrAHolderHas) {
  HelpTaker dialog;
  const HWND holder = Child(dialog.m_hWnd, 300, 500);
  const HWND floating = CreateWindowEx(
      {0, "Floating", "", WS_POPUP | WS_VISIBLE, {0, 0, 100, 100}, dialog.m_hWnd, 0});
  const struct {
    const char* what;
    HWND focus;
    int id;
    std::uint32_t context;
  } cases[] = {
      {"a control of its own context", Child(holder, 43, 900), 43, 900},
      {"a control in a holder with a context", Child(holder, 42), 42, 500},
      {"a control without any", Child(dialog.m_hWnd, 44), 44, 0},
      {"a control of a floating window", Child(floating, 45), 45, 0},
  };
  SetCursorPos({5, 6});
  for (const auto& c : cases) {
    SetFocus(c.focus);
    ASSERT_TRUE(PressKey(dialog.m_hWnd, VK_F1));
    const auto asked = dialog.Asked();
    ASSERT_TRUE(asked) << c.what;
    EXPECT_EQ(asked->iContextType, HELPINFO_WINDOW) << c.what;
    EXPECT_EQ(asked->hItemHandle, c.focus) << c.what;
    EXPECT_EQ(asked->iCtrlId, c.id) << c.what;
    EXPECT_EQ(asked->dwContextId, c.context) << c.what;
    EXPECT_EQ(asked->MousePos, (POINT{5, 6})) << c.what;
  }
  EXPECT_EQ(GetWindowContextHelpId(cases[1].focus), 0u);  // inherited, not its own
}

// SC_CONTEXTHELP puts the window in What's This? mode; the next click asks about what it clicks
// instead of clicking it, a key only ends the mode, and any other step ends it and is taken.
class WhatsThisTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_EQ(LoadResources("toolbar 9410\n  button 32810\n  separator\n  button 32808\nend\n"),
              "");
    ASSERT_TRUE(bar.Create(&dialog, "Tools", 104));
    ASSERT_TRUE(bar.LoadToolBar(9410));
    button = CreateWindowEx({0,
                             "Button",
                             "OK",
                             WS_CHILD | WS_VISIBLE | WS_TABSTOP,
                             {10, 40, 60, 60},
                             dialog.m_hWnd,
                             IDOK});
  }

  void EnterMode() {
    dialog.SendMessage(WM_SYSCOMMAND, SC_CONTEXTHELP, 0);
    ASSERT_EQ(GetContextHelpMode(), dialog.m_hWnd);
  }

  std::string Step(std::vector<std::string> words) { return RunDriverStep(dialog.m_hWnd, words); }

  HelpTaker dialog;
  CToolBar bar;
  HWND button = kNoWindow;
};

TEST_F(WhatsThisTest, AClickAsksAboutWhatItClicksAndEndsTheMode) {
  EnterMode();
  EXPECT_THAT(DescribeWindow(dialog.m_hWnd),
              HasSubstr("\n  What's This?: the next click asks for help on what it clicks\n"));
  EXPECT_EQ(Step({"click", "104", "32808"}), "");
  auto asked = dialog.Asked();
  ASSERT_TRUE(asked);
  EXPECT_EQ(asked->iCtrlId, 104);
  EXPECT_EQ(asked->hItemHandle, bar.m_hWnd);
  EXPECT_EQ(ToolBarButtonAt(bar.m_hWnd, ScreenToClient(bar.m_hWnd, asked->MousePos)), 32808u);
  EXPECT_EQ(GetContextHelpMode(), kNoWindow);
  EXPECT_THAT(DescribeWindow(dialog.m_hWnd), Not(HasSubstr("What's This?")));

  EnterMode();
  EXPECT_EQ(Step({"click", "OK"}), "");
  asked = dialog.Asked();
  ASSERT_TRUE(asked);
  EXPECT_EQ(asked->hItemHandle, button);
  EXPECT_THAT(dialog.Of(WM_COMMAND), IsEmpty());  // neither was pressed

  EXPECT_EQ(Step({"click", "OK"}), "");  // out of the mode a click presses again
  EXPECT_EQ(dialog.Of(WM_COMMAND).size(), 1u);
  EXPECT_FALSE(dialog.Asked());
  EXPECT_FALSE(ClickForHelp(button, {0, 0}));
}

// The title bar's ? button, shown by a window of WS_EX_CONTEXTHELP, is pressed as a person's
// mouse presses it: the non-client hit HTHELP gives SC_CONTEXTHELP, and the mode begins.
TEST_F(WhatsThisTest, TheTitleBarsQuestionMarkButtonEntersTheMode) {
  EXPECT_EQ(Step({"whats-this"}), "the window has no ? button in its title bar");
  EXPECT_EQ(GetContextHelpMode(), kNoWindow);
  dialog.ModifyStyleEx(0, WS_EX_CONTEXTHELP);
  EXPECT_EQ(Step({"whats-this"}), "");
  EXPECT_EQ(GetContextHelpMode(), dialog.m_hWnd);
  const auto commands = dialog.Of(WM_SYSCOMMAND);
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands.front().wparam, SC_CONTEXTHELP);
  EXPECT_EQ(Step({"click", "OK"}), "");
  const auto asked = dialog.Asked();
  ASSERT_TRUE(asked);
  EXPECT_EQ(asked->hItemHandle, button);
  EXPECT_THAT(dialog.Of(WM_COMMAND), IsEmpty());
}

TEST_F(WhatsThisTest, AKeyOnlyEndsTheModeAndAnotherStepEndsItAndIsTaken) {
  for (const std::vector<std::string>& key : {std::vector<std::string>{"key", "Esc"}, {"tab"}}) {
    EnterMode();
    EXPECT_EQ(Step(key), "") << key[0];
    EXPECT_EQ(GetContextHelpMode(), kNoWindow) << key[0];
  }
  EXPECT_THAT(dialog.Of(WM_COMMAND), IsEmpty());  // Escape did not reach the dialog

  EnterMode();
  EXPECT_EQ(Step({"click", "104", "9"}), "the toolbar has no button 9");
  EXPECT_EQ(GetContextHelpMode(), dialog.m_hWnd);  // a click that missed keeps the mode
  EXPECT_EQ(Step({"key", "Esc"}), "");
  EXPECT_EQ(Step({"key", "Esc"}), "");
  EXPECT_EQ(dialog.Of(WM_COMMAND).size(), 1u);  // the second Escape is the dialog's again

  EnterMode();
  EXPECT_EQ(Step({"check", "OK", "on"}), "not a check box");  // taken, so the mode ended
  EXPECT_EQ(GetContextHelpMode(), kNoWindow);

  const HWND other =
      CreateWindowEx({0, "#32770", "Other", WS_POPUP | WS_VISIBLE, {0, 0, 50, 50}, kNoWindow, 0});
  SendMessage(other, WM_SYSCOMMAND, SC_CONTEXTHELP, 0);
  EXPECT_EQ(GetContextHelpMode(), other);
  DestroyWindow(other);
  EXPECT_EQ(GetContextHelpMode(), kNoWindow);
}

}  // namespace
}  // namespace ui
