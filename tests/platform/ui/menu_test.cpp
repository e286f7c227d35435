#include "ui/menu.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ui/driver_step.h"
#include "ui/popup_menu.h"
#include "ui/resource_file.h"
#include "ui/script_driver.h"
#include "ui/window_text.h"
#include "ui_fixture.h"
#include "win/modal_testing.h"

namespace ui {
namespace {

using ::testing::ElementsAre;
using testing::Received;
using testing::RecordingWindow;

constexpr int kMenu = 9300;

// A menu bar like the navigator's, with a nested popup and an accelerator.
void LoadTestMenu() {
  static const std::string failure = LoadResources(R"(
menu 9300
  popup "&Edit"
    item 57643 "&Undo\tCtrl+Z"
    popup "&Delete"
      item 32789 "&Category"
      item 32790 "&Level" GRAYED
    end
  end
  popup "&View"
    item 59392 "&Toolbar" CHECKED
    separator
    item 32824 "E&xplain"
  end
end
)");
  ASSERT_EQ(failure, "");
}

class MenuTest : public ::testing::Test {
protected:
  void SetUp() override {
    LoadTestMenu();
    menu_ = LoadMenu(kMenu);
    ASSERT_TRUE(window_.SetMenu(menu_));
  }

  RecordingWindow window_;
  HMENU menu_ = kNoMenu;
};

TEST_F(MenuTest, LoadsTheTemplateFreshEachTime) {
  EXPECT_EQ(GetMenuItemCount(menu_), 2);
  const HMENU edit = GetSubMenu(menu_, 0);
  EXPECT_EQ(GetMenuString(menu_, 0, MF_BYPOSITION), "&Edit");
  EXPECT_EQ(GetMenuItemID(edit, 0), 57643u);
  EXPECT_EQ(GetMenuString(edit, 0, MF_BYPOSITION), "&Undo\tCtrl+Z");
  EXPECT_EQ(GetMenuItemID(edit, 1), kNoMenuItem);  // a popup
  EXPECT_EQ(GetMenuState(menu_, 32790, MF_BYCOMMAND), MF_GRAYED);
  EXPECT_EQ(GetMenuState(menu_, 59392, MF_BYCOMMAND), MF_CHECKED);
  EXPECT_EQ(GetMenuItemID(GetSubMenu(menu_, 1), 1), 0u);  // the separator

  // A second load is a menu of its own: changing one leaves the other as the template.
  CMenu other;
  ASSERT_TRUE(other.LoadMenu(kMenu));
  CheckMenuItem(menu_, 59392, MF_UNCHECKED);
  EXPECT_EQ(other.GetMenuState(59392, MF_BYCOMMAND), MF_CHECKED);
}

TEST_F(MenuTest, StatesChangeByCommandThroughPopupsAndAnswerThePreviousState) {
  EXPECT_EQ(EnableMenuItem(menu_, 32790, MF_ENABLED), MF_GRAYED);
  EXPECT_EQ(EnableMenuItem(menu_, 32790, MF_GRAYED), MF_ENABLED);
  EXPECT_EQ(CheckMenuItem(menu_, 59392, MF_UNCHECKED), MF_CHECKED);
  EXPECT_EQ(GetMenuState(menu_, 59392, MF_BYCOMMAND), 0u);
  EXPECT_EQ(EnableMenuItem(menu_, 1, MF_BYPOSITION | MF_GRAYED), MF_ENABLED);  // the View popup
  EXPECT_EQ(GetMenuState(menu_, 1, MF_BYPOSITION), MF_POPUP | MF_GRAYED);
  EXPECT_EQ(EnableMenuItem(menu_, 4242, MF_GRAYED), kNoMenuItem);
  EXPECT_EQ(GetMenuState(menu_, 7, MF_BYPOSITION), kNoMenuItem);
}

TEST_F(MenuTest, DeletingOrReplacingAPopupDestroysIt) {
  const HMENU edit = GetSubMenu(menu_, 0);
  const HMENU remove = GetSubMenu(edit, 1);
  ASSERT_TRUE(ModifyMenu(menu_, 0, MF_BYPOSITION | MF_POPUP, edit, "&Change"));
  EXPECT_TRUE(IsMenu(remove));  // the same popup, renamed
  EXPECT_EQ(GetMenuString(menu_, 0, MF_BYPOSITION), "&Change");

  ASSERT_TRUE(DeleteMenu(edit, 1, MF_BYPOSITION));
  EXPECT_FALSE(IsMenu(remove));
  EXPECT_EQ(GetMenuItemCount(edit), 1);
  EXPECT_FALSE(DeleteMenu(edit, 32789, MF_BYCOMMAND));  // went with its popup

  window_.DestroyWindow();  // the window takes its menu bar and the popups
  EXPECT_FALSE(IsMenu(menu_));
  EXPECT_FALSE(IsMenu(edit));
}

TEST_F(MenuTest, AMenuCannotHoldItselfOrADeadPopup) {
  EXPECT_FALSE(AppendMenu(menu_, MF_POPUP, menu_, "Self"));
  EXPECT_FALSE(AppendMenu(menu_, MF_POPUP, 0x7FFFFFF0, "Gone"));
  EXPECT_EQ(GetMenuItemCount(menu_), 2);
}

// Two popups made to hold each other: a search by command ends, finding what is in them.
TEST_F(MenuTest, ASearchByCommandEndsInACycleOfPopups) {
  const HMENU edit = GetSubMenu(menu_, 0);
  const HMENU remove = GetSubMenu(edit, 1);
  ASSERT_TRUE(AppendMenu(remove, MF_POPUP, edit, "&Back"));
  EXPECT_EQ(GetMenuState(menu_, 4242, MF_BYCOMMAND), kNoMenuItem);
  EXPECT_EQ(EnableMenuItem(menu_, 32790, MF_ENABLED), MF_GRAYED);
  EXPECT_EQ(CheckMenuItem(menu_, 32824, MF_CHECKED), MF_UNCHECKED);  // after the cycle
}

TEST_F(MenuTest, ChoosingAnItemInitialisesTheWayAndSendsTheCommand) {
  EXPECT_EQ(RunDriverStep(window_.m_hWnd, {"menu", "Edit/Delete/Category"}), "");
  std::vector<UINT> messages;
  for (const Received& r : window_.received)
    if (r.message == WM_INITMENU || r.message == WM_INITMENUPOPUP || r.message == WM_COMMAND)
      messages.push_back(r.message);
  EXPECT_THAT(messages, ElementsAre(WM_INITMENU, WM_INITMENUPOPUP, WM_INITMENUPOPUP, WM_COMMAND));
  EXPECT_THAT(window_.Of(WM_COMMAND), ElementsAre(Received{WM_COMMAND, 32789, 0}));

  // The accelerator's text is not part of the name.
  EXPECT_EQ(RunDriverStep(window_.m_hWnd, {"menu", "Edit/Undo"}), "");
  EXPECT_EQ(window_.Of(WM_COMMAND).back().wparam, 57643u);
}

TEST_F(MenuTest, ChoosingFailsWithoutSendingTheCommand) {
  const struct {
    const char* path;
    const char* failure;
  } cases[] = {
      {"Edit/Delete/Level", "menu item \"Level\" is grayed"},
      {"Edit/Delete", "menu item \"Delete\" opens a menu"},
      {"View/Toolbar/More", "menu item \"Toolbar\" has no menu"},
      {"View/Hide", "no menu item \"Hide\""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(RunDriverStep(window_.m_hWnd, {"menu", c.path}), c.failure) << c.path;
  EXPECT_TRUE(window_.Of(WM_COMMAND).empty());

  window_.SetMenu(kNoMenu);
  EXPECT_EQ(RunDriverStep(window_.m_hWnd, {"menu", "View/Explain"}), "the window has no menu");
  DestroyMenu(menu_);
}

// A handler of WM_INITMENU sets the states the person then finds, as the navigator does.
TEST_F(MenuTest, StatesSetWhileTheMenuOpensDecide) {
  class Updating : public RecordingWindow {
  public:
    LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override {
      if (message == WM_INITMENU) EnableMenuItem(static_cast<HMENU>(wparam), 32790, MF_ENABLED);
      return RecordingWindow::WindowProc(message, wparam, lparam);
    }
  } window;
  window.SetMenu(LoadMenu(kMenu));
  EXPECT_EQ(RunDriverStep(window.m_hWnd, {"menu", "Edit/Delete/Level"}), "");
  EXPECT_THAT(window.Of(WM_COMMAND), ElementsAre(Received{WM_COMMAND, 32790, 0}));
}

// A context menu opens as a window of its own, shown as its popup; the owner prepares it as it
// opens and each popup on the way, and takes the chosen command once the menu is closed.
TEST_F(MenuTest, AContextMenuIsChosenFromAndSendsItsCommandWhenClosed) {
  const HMENU edit = GetSubMenu(menu_, 0);
  class Owner : public RecordingWindow {
  public:
    LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override {
      if (message == WM_COMMAND) menu_open = !ModalRuns().empty();
      return RecordingWindow::WindowProc(message, wparam, lparam);
    }
    bool menu_open = true;
  } owner;
  struct Show : InputSource {
    bool Step(const ModalRun& run) override {
      if (text.empty()) text = DescribeWindow(run.window);
      return false;
    }
    std::string text;
  } show;
  ScriptDriver driver("[Context menu] menu \"Delete/Category\"\n");
  InputSourceScope driven(driver);
  InputSourceScope shown(show);
  EXPECT_NE(TrackPopupMenu(edit, TPM_RIGHTBUTTON, 300, 200, owner.m_hWnd), 0);
  EXPECT_THAT(driver.Failures(), ::testing::IsEmpty());
  EXPECT_EQ(show.text,
            "[Context menu]\n"
            "  &Undo  Ctrl+Z\n"
            "  &Delete\n"
            "    &Category\n"
            "    &Level (grayed)\n");
  std::vector<Received> way;
  for (const Received& r : owner.received)
    if (r.message == WM_INITMENU || r.message == WM_INITMENUPOPUP || r.message == WM_COMMAND)
      way.push_back(r);
  EXPECT_THAT(way, ElementsAre(Received{WM_INITMENU, edit, 0}, Received{WM_INITMENUPOPUP, edit, 0},
                               Received{WM_INITMENUPOPUP, GetSubMenu(edit, 1), 0},
                               Received{WM_COMMAND, 32789, 0}));
  EXPECT_FALSE(owner.menu_open);
  EXPECT_TRUE(IsMenu(edit));  // the popup stays the caller's
}

// Asked for the command, the menu answers it and sends nothing; dismissed or unattended it
// answers 0; a queued answer chooses the command of that id.
TEST_F(MenuTest, AContextMenuAnswersItsCommandOrNothing) {
  const HMENU edit = GetSubMenu(menu_, 0);
  const struct {
    const char* script;
    int answer;
  } cases[] = {
      {"menu \"Undo\"\n", 57643},
      {"choose \"Undo\"\n", 57643},
      {"choose \"Delete/Level\"\n", 0},
      {"key Esc\n", 0},
      {"menu \"Delete/Level\"\n", 0},  // grayed: the step fails, the menu goes unattended
      {"", 0},
  };
  for (const auto& c : cases) {
    ScriptDriver driver(c.script);
    InputSourceScope scope(driver);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(TrackPopupMenu(edit, TPM_RETURNCMD, 0, 0, window_.m_hWnd), c.answer) << c.script;
    ::testing::internal::GetCapturedStderr();
  }
  win::QueueModalAnswer(32789);
  EXPECT_EQ(TrackPopupMenu(edit, TPM_RETURNCMD, 0, 0, window_.m_hWnd), 32789);
  EXPECT_TRUE(window_.Of(WM_COMMAND).empty());

  ::testing::internal::CaptureStderr();
  EXPECT_NE(TrackPopupMenu(edit, 0, 0, 0, window_.m_hWnd), 0);
  EXPECT_THAT(::testing::internal::GetCapturedStderr(), ::testing::Eq("[Context menu] -> 0\n"));
  EXPECT_TRUE(window_.Of(WM_COMMAND).empty());
  EXPECT_EQ(TrackPopupMenu(kNoMenu, 0, 0, 0, window_.m_hWnd), 0);
}

}  // namespace
}  // namespace ui
