/*
 * Drives the modal dialog as a user would, with driver steps, menu choices and mouse messages, and
 * checks its result code, its menus and the events the host receives. Tests set the sink's answer
 * callback before the dialog starts, because the host is questioned while the window is made, when
 * menus open and when the dialog closes. The host replies by writing into by-reference arguments
 * or by calling the control from inside the event. Steps run in order against the innermost
 * window, so the step after one that opens a message box answers that box. Menu states are worked
 * out on WM_INITMENU, which tests send before they read them.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "navigator_host.h"
#include "tree/tree_ctrl.h"
#include "ui/cursor.h"
#include "ui/driver_step.h"
#include "ui/menu.h"
#include "ui/message_queue.h"
#include "ui/paint_record.h"
#include "ui/window_api.h"
#include "ui/window_table.h"
#include "win/modal.h"

namespace navigator::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Takes a step of a single word and passes it on unsplit; longer lines have to go through
// ParseDriverLine first.
void Press(ui::HWND window, const char* step) { EXPECT_EQ(ui::RunDriverStep(window, {step}), ""); }

// Follows positions down from the menu bar, counting from 0 with separators included: {3, 4} is
// the submenu at the fifth entry of the fourth popup. Deleting an item shifts the positions after
// it.
ui::HMENU PopupByPath(ui::HWND window, std::initializer_list<int> positions) {
  ui::HMENU menu = ui::GetMenu(window);
  for (int position : positions) menu = ui::GetSubMenu(menu, position);
  return menu;
}

// Popups have no command id of their own, so callers ask for them with MF_BYPOSITION and the menu
// that contains them.
bool Grayed(ui::HMENU menu, ui::UINT item, ui::UINT by = ui::MF_BYCOMMAND) {
  return (ui::GetMenuState(menu, item, by) & ui::MF_GRAYED) != 0;
}
bool Checked(ui::HMENU menu, ui::UINT item) {
  return (ui::GetMenuState(menu, item, ui::MF_BYCOMMAND) & ui::MF_CHECKED) != 0;
}

// Lists a menu in order, with "----" for a separator, which is recognised by its command id of 0.
std::vector<std::string> Items(ui::HMENU menu) {
  std::vector<std::string> texts;
  for (int i = 0; i < ui::GetMenuItemCount(menu); ++i)
    texts.push_back(ui::GetMenuItemID(menu, i) == 0
                        ? "----"
                        : ui::GetMenuString(menu, static_cast<ui::UINT>(i), ui::MF_BYPOSITION));
  return texts;
}

TEST_F(NavigatorTest, EndsWithOneNinetyNineOrTwoAndAsksToSaveAChangedReport) {
  struct Case {
    const char* name;
    bool dirty;
    std::vector<const char*> steps;  // driver steps, each for the innermost window
    std::int32_t can_return;
    // What Run returns: 1 when the report goes into the current worksheet or its changes are
    // saved, 99 for a new worksheet, 2 when the dialog is left without either.
    int result;
    bool asked;
  };
  const Case cases[] = {
      {"place in current", false, {"menu \"File/Place In/Current worksheet\""}, 1, 1, false},
      {"place in new", false, {"menu \"File/Place In/New worksheet\""}, 1, 99, false},
      {"Enter, unchanged", false, {"key Enter"}, 1, 2, false},
      {"Exit, unchanged", false, {"menu \"File/Exit\""}, 1, 2, false},
      {"Exit, changed, Yes", true, {"menu \"File/Exit\"", "yes"}, 1, 1, true},
      {"Exit, changed, No", true, {"menu \"File/Exit\"", "no"}, 1, 2, true},
      {"Enter, changed, No", true, {"key Enter", "no"}, 1, 2, true},
      // Escape asks too: a stray key drops no work.
      {"Escape, changed, Cancel then No", true, {"key Esc", "cancel", "key Esc", "no"}, 1, 2, true},
      {"Escape, unchanged", false, {"key Esc"}, 1, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The list of message boxes outlives a run; an entry from the case before would make an
    // unasked case look asked.
    win::ClearAskedModals();
    nav->SetDirty(c.dirty);
    sink->answer = [&](ole::DISPID dispid, std::span<const ole::Variant> args) {
      // Both answers are written into by-reference arguments. Without the 1 for VerifyAction the
      // Place In items would be grayed and their menu steps would fail.
      if (dispid == kNavCanReturn) SetLong(args[1], c.can_return);
      if (dispid == kNavVerifyAction) SetLong(args[4], 1);
    };
    std::deque<ModalSteps::StepFunction> steps;
    // The lambda copies the pointer, because the loop variable is gone by the time the step runs.
    // The text it points to is a literal and stays valid.
    for (const char* step : c.steps)
      steps.push_back([step](ui::HWND window) {
        std::string caption;
        std::vector<std::string> words;
        ASSERT_TRUE(ui::ParseDriverLine(step, caption, words));
        EXPECT_EQ(ui::RunDriverStep(window, words), "");
      });
    EXPECT_EQ(Run(std::move(steps)), c.result);
    const auto asked = win::AskedModals();
    EXPECT_EQ(!asked.empty(), c.asked);
    // The first box is enough to check. In the case "Escape, changed, Cancel then No" there are
    // two: Cancel returns to the dialog, the second Escape asks again, and No ends the run with 2.
    if (!asked.empty()) {
      EXPECT_EQ(asked.front().text,
                "Do you want to save the changes that you have made to the report?");
      EXPECT_EQ(asked.front().caption, "Zorvane for Excel");
      EXPECT_EQ(asked.front().style, win::MB_YESNOCANCEL | win::MB_ICONINFORMATION);
    }
  }
}

TEST_F(NavigatorTest, AHostThatRefusesTheReturnKeepsTheDialogOpenAndTheReportChanged) {
  nav->SetDirty(true);
  int refused = 0;
  sink->answer = [&](ole::DISPID dispid, std::span<const ole::Variant> args) {
    // The count moves on CanReturn alone, thanks to the short circuit, and just the first question
    // gets a 0. The second is left unanswered, and the final result of 1 shows that this counts as
    // consent.
    if (dispid == kNavCanReturn && refused++ == 0) SetLong(args[1], 0);
    if (dispid == kNavVerifyAction) SetLong(args[4], 1);
  };
  // Enter on a changed report opens the save prompt, and Yes leads to the question that the host
  // refuses. The third step then finds the dialog still open and still dirty, and leaves by
  // another way.
  EXPECT_EQ(Run({[](ui::HWND w) { Press(w, "ok"); },  // Enter
                 [](ui::HWND w) { Press(w, "yes"); },
                 [this](ui::HWND w) {
                   EXPECT_TRUE(ui::IsWindow(w));
                   EXPECT_TRUE(Dialog().IsDirty());
                   EXPECT_EQ(ui::ChooseMenuItem(w, "File/Place In/Current worksheet"), "");
                 }}),
            1);
  // One question was refused after Yes, the other was granted for the menu choice.
  EXPECT_EQ(sink->Of(kNavCanReturn).size(), 2u);
}

TEST_F(NavigatorTest, MenuItemsFollowTheHostsAnswersToVerifyAction) {
  // Captured by reference, so filling it in the middle of the run changes the host's answers from
  // the next WM_INITMENU on.
  std::set<std::int32_t> allowed;
  sink->answer = [&](ole::DISPID dispid, std::span<const ole::Variant> args) {
    if (dispid == kNavVerifyAction && allowed.contains(args[3].AsI4())) SetLong(args[4], 1);
  };
  Run({[&](ui::HWND w) {
         // No answer at all: items with an action are grayed, the Suppress Zeros items stay
         // enabled and unchecked, popups with nothing enabled are grayed; the web submenu keeps
         // its separators, which count as enabled.
         ui::SendMessage(w, ui::WM_INITMENU, ui::GetMenu(w));
         const ui::HMENU bar = ui::GetMenu(w);
         for (ui::UINT item : {32768u, 32769u, 32770u, 57643u, 32817u, 32779u, 32828u, 59392u})
           EXPECT_TRUE(Grayed(bar, item)) << item;
         for (ui::UINT item : {32818u, 32819u, 32820u}) {
           EXPECT_FALSE(Grayed(bar, item)) << item;
           EXPECT_FALSE(Checked(bar, item)) << item;
         }
         EXPECT_TRUE(Grayed(PopupByPath(w, {0}), 0, ui::MF_BYPOSITION));   // Place In
         EXPECT_FALSE(Grayed(PopupByPath(w, {3}), 1, ui::MF_BYPOSITION));  // Suppress Zeros
         EXPECT_FALSE(Grayed(PopupByPath(w, {4}), 5, ui::MF_BYPOSITION));  // the web submenu
         EXPECT_TRUE(Grayed(PopupByPath(w, {4}), 3, ui::MF_BYPOSITION));   // the books submenu
         // The View toggles are checked by what shows.
         for (ui::UINT item : {59392u, 32771u, 32772u, 32773u}) EXPECT_TRUE(Checked(bar, item));

         // For the Suppress Zeros items an answer of 1 sets a check mark instead of enabling them.
         // The 9 here is the number that Rows Only sends with its event.
         allowed = {1, 9, 20};
         // Hides the dimension line before the menu is refreshed, so its View item must come out
         // unchecked. Choosing that item further down brings the bar back.
         Frame().ToggleBar(Frame().LineBar());
         ui::SendMessage(w, ui::WM_INITMENU, ui::GetMenu(w));
         EXPECT_FALSE(Grayed(bar, 32768));
         EXPECT_FALSE(Grayed(PopupByPath(w, {0}), 0, ui::MF_BYPOSITION));
         EXPECT_TRUE(Checked(bar, 32819));
         EXPECT_FALSE(Checked(bar, 32771));
         // The host is asked with the grid's current cell.
         const auto asked = sink->Of(kNavVerifyAction);
         ASSERT_FALSE(asked.empty());
         EXPECT_EQ(asked.back().Long(0), kHostId);
         // A choice of a grayed item does nothing.
         EXPECT_NE(ui::ChooseMenuItem(w, "Explore/Rank..."), "");
         EXPECT_EQ(ui::ChooseMenuItem(w, "View/Dimension Line"), "");
         EXPECT_TRUE(Frame().IsBarVisible(Frame().LineBar()));
       },
       [](ui::HWND w) { Press(w, "cancel"); }});
  // The choice of the grayed Rank item was turned down, so its event must not have reached the
  // host during the whole run.
  EXPECT_THAT(sink->Of(kNavRank), IsEmpty());
}

TEST_F(NavigatorTest, ParentageIsEnabledForExactlyOneSelectedDimension) {
  sink->answer = [](ole::DISPID dispid, std::span<const ole::Variant> args) {
    // The node's text travels back through a by-reference string, the fourth argument.
    if (dispid == kNavGetNodeInfo) *args[3].Target<ole::BStr>() = ole::BStr("Root");
  };
  Run({[&](ui::HWND w) {
         auto& tree = *ole::QueryInterface<CZVTreeCtrl>(Frame().DimensionViewer().Control());
         // The tree comes into being with the dialog, so the nodes can be added no earlier than in
         // a step.
         tree.AddChildren(kCubeRoot, controls::testing::Longs({1, 2}),
                          controls::testing::Texts({"A", "B"}), controls::testing::Longs({0, 0}),
                          controls::testing::Longs({6, 6}));
         const ui::HMENU subsets = PopupByPath(w, {3, 4});
         // None, one and two selected nodes: the item must be grayed on both sides of one.
         for (const auto& [nodes, enabled] :
              {std::pair{std::vector<std::int32_t>{}, false}, std::pair{std::vector{1}, true},
               std::pair{std::vector{1, 2}, false}}) {
           // Clears the round before, otherwise its node would still count towards the selection.
           tree.DeselectAll();
           // Sets the flag directly, without a click. That is enough because the menu looks at the
           // selection when WM_INITMENU arrives.
           for (std::int32_t node : nodes) tree.FindNode(node)->selected = true;
           ui::SendMessage(w, ui::WM_INITMENU, ui::GetMenu(w));
           EXPECT_EQ(!Grayed(subsets, 32852), enabled) << nodes.size();
         }
       },
       [](ui::HWND w) { Press(w, "cancel"); }});
}

TEST_F(NavigatorTest, TheHostTrimsTheHelpSubmenusOnceAsTheWindowIsMade) {
  struct Case {
    const char* name;
    const char* title;
    // The six items in menu order; an empty text removes the item at its place. Any count other
    // than six, such as the five in the last case, removes the whole submenu.
    std::vector<std::string> web;
    // A separator stays just where items remain on both sides of it, and two that meet become one:
    // with F and H alone the result is F, one separator, H.
    std::vector<std::string> expected;  // the web submenu's items; empty: deleted
  };
  const Case cases[] = {
      {"all six",
       "On the Web",
       {"F", "O", "W", "S", "N", "H"},
       {"F", "----", "O", "W", "S", "N", "----", "H"}},
      {"FAQ and home page only", "Web", {"F", "", "", "", "", "H"}, {"F", "----", "H"}},
      {"no FAQ", "Web", {"", "O", "", "", "N", "H"}, {"O", "N", "----", "H"}},
      {"no home page", "Web", {"F", "O", "", "", "", ""}, {"F", "----", "O"}},
      {"middle only", "Web", {"", "O", "", "S", "", ""}, {"O", "S"}},
      {"FAQ only", "Web", {"F", "", "", "", "", ""}, {"F"}},
      {"all empty", "Web", {"", "", "", "", "", ""}, {}},
      {"empty title", "", {"F", "O", "W", "S", "N", "H"}, {}},
      {"five texts", "Web", {"F", "O", "W", "S", "N"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A control of its own for each case keeps one case's menu texts out of the next. The sink is
    // connected before Initialise, which already fires an event.
    ole::Ref<CZVNavigatorCtrl> fresh = ole::MakeRef<CZVNavigatorCtrl>();
    fresh->Events().Advise(ole::DispatchPtr(sink));
    fresh->Initialise(kHostId, kCubeRoot, kSubsetRoot, 0);
    std::vector<std::int32_t> answers;
    sink->answer = [&](ole::DISPID dispid, std::span<const ole::Variant>) {
      if (dispid == kNavGetValtraneOnWebMenu) {
        // The first call is accepted and the second, with the title "Again", is refused with 0;
        // the title check below shows that the first one stands. Even a call that removes the
        // submenu answers 1.
        answers.push_back(
            fresh->SetValtraneOnWebMenu(ole::BStr(c.title), controls::testing::Texts(c.web)));
        answers.push_back(
            fresh->SetValtraneOnWebMenu(ole::BStr("Again"), controls::testing::Texts(c.web)));
      }
      if (dispid == kNavGetBooksForPrintingMenu)
        answers.push_back(fresh->SetBooksForPrintingMenu(ole::BStr("Books"),
                                                         controls::testing::Texts({"A", "B"})));
    };
    ModalSteps steps({[&](ui::HWND w) {
      const ui::HMENU help = PopupByPath(w, {4});
      // The books submenu went (two texts), so the web submenu is now at position 4.
      EXPECT_EQ(ui::GetMenuString(help, 3, ui::MF_BYPOSITION), "&Quick Tour");
      if (c.expected.empty()) {
        // Both submenus are gone here, and six entries are left in the Help popup.
        EXPECT_EQ(ui::GetMenuItemCount(help), 6);
      } else {
        EXPECT_EQ(ui::GetMenuString(help, 4, ui::MF_BYPOSITION), c.title);
        EXPECT_EQ(Items(ui::GetSubMenu(help, 4)), c.expected);
      }
      Press(w, "cancel");
    }});
    // Supplies the steps to the modal loop, so it has to be in place before DoModal starts and
    // stay until it returns.
    ui::InputSourceScope scope(steps);
    EXPECT_EQ(fresh->DoModal(), 2);
    // The order matters too: two answers for the web submenu, then one for the books, so the host
    // is asked about the web submenu first.
    EXPECT_THAT(answers, ElementsAre(1, 0, 1));
  }
}

TEST_F(NavigatorTest, ABooksTitleAndOneTextRenameTheBookAndANonArrayIsRefused) {
  sink->answer = [&](ole::DISPID dispid, std::span<const ole::Variant>) {
    if (dispid == kNavGetBooksForPrintingMenu) {
      // A plain number is not an array and throws. The failed call does not use up the one
      // permitted setting, since the next call still answers 1.
      EXPECT_THROW(nav->SetBooksForPrintingMenu(ole::BStr("Books"), ole::Variant(3)),
                   ole::OleException);
      EXPECT_EQ(
          nav->SetBooksForPrintingMenu(ole::BStr("Manuals"), controls::testing::Texts({"Guide"})),
          1);
    }
  };
  Run({[](ui::HWND w) {
         const ui::HMENU help = PopupByPath(w, {4});
         // With a single text the submenu is kept and renamed, so it is still at position 3; two
         // texts would have removed it.
         EXPECT_EQ(ui::GetMenuString(help, 3, ui::MF_BYPOSITION), "Manuals");
         EXPECT_THAT(Items(ui::GetSubMenu(help, 3)), ElementsAre("Guide"));
       },
       [](ui::HWND w) { Press(w, "cancel"); }});
}

TEST_F(NavigatorTest, PaintingValidatesSoTheHostsRepaintDoesNotComeBack) {
  int updates = 0;
  sink->answer = [&](ole::DISPID dispid, std::span<const ole::Variant>) {
    if (dispid != kNavUpdateBackground) return;
    ++updates;
    // The host repaints what lies behind, which invalidates the dialog again.
    ui::RedrawWindow(Dialog().m_hWnd, nullptr, ui::RDW_INVALIDATE);
  };
  Run({[&](ui::HWND w) {
         // Painting while the dialog came up may already have counted, so the count starts again
         // here.
         updates = 0;
         ui::RedrawWindow(w, nullptr, ui::RDW_INVALIDATE);
         // Sent directly rather than left to the message queue, so that exactly one paint is
         // measured although the handler invalidates the window during it.
         ui::SendMessage(w, ui::WM_PAINT);
         EXPECT_EQ(updates, 1);
       },
       [](ui::HWND w) { Press(w, "cancel"); }});
}

TEST_F(NavigatorTest, MenuCommandsFireTheirEventsWithTheIdAndTheGridsCell) {
  sink->answer = [](ole::DISPID dispid, std::span<const ole::Variant> args) {
    // Allows whatever action is asked about, since a grayed item would refuse the choices below.
    if (dispid == kNavVerifyAction) SetLong(args[4], 1);
  };
  Run({[&](ui::HWND w) {
         // Creating the dialog fires events of its own, LoadContext among them; the counts below
         // must start from nothing.
         sink->events.clear();
         // Undo has to stay last in this list, because the check on the most recent event below
         // relies on it.
         for (const char* path : {"Explore/Rank...", "Explore/Suppress Zeros/Rows Only",
                                  "Explore/Subsets/Find...", "View/Hide/Selected Categories",
                                  "Help/Valtrane on the Web/Valtrane Home Page", "Edit/Undo"})
           EXPECT_EQ(ui::ChooseMenuItem(w, path), "") << path;
         const auto rank = sink->Of(kNavRank);
         ASSERT_EQ(rank.size(), 1u);
         EXPECT_EQ(rank[0].Long(0), kHostId);
         ASSERT_EQ(sink->Of(kNavSuppressZeros).size(), 1u);
         EXPECT_EQ(sink->Of(kNavSuppressZeros)[0].Long(1), 9);
         ASSERT_EQ(sink->Of(kNavFindInCubeSubset).size(), 1u);
         // This event carries the subset tree's id as its first argument, where Rank carries the
         // host's id.
         EXPECT_EQ(sink->Of(kNavFindInCubeSubset)[0].Long(0), kNavSubsetTreeId);
         EXPECT_EQ(sink->Of(kNavHideSelected).size(), 1u);
         EXPECT_EQ(sink->Of(kNavHomePage).size(), 1u);
         // Undo, then the dimension line asks for its context again.
         EXPECT_EQ(sink->Of(kNavUndo).size(), 1u);
         EXPECT_EQ(sink->Dispids().back(), kNavLoadContext);
         // Swapping shows the current cell's text in the status bar.
         nav->SetReportSize(3, 3);
         ole::SafeArray cells(ole::VT_BSTR, {0, 3}, {0, 3});
         // Fills the 3 by 3 array row by row: i = 5 goes to row 1, column 2 as "cell 5".
         for (std::int32_t i = 0; i < 9; ++i)
           cells.Put({i / 3, i % 3}, ole::Variant("cell " + std::to_string(i)));
         nav->SetData(0, 0, 0, ole::Variant(std::move(cells)));
         EXPECT_EQ(ui::ChooseMenuItem(w, "Explore/Swap Rows and Columns"), "");
         EXPECT_EQ(sink->Of(kNavTranspose).size(), 1u);
         // Comparing the two texts would also succeed if both were empty, so the prefix is checked
         // as well.
         EXPECT_EQ(Frame().TextPane(), Frame().View()->CurrentCellText());
         EXPECT_THAT(Frame().TextPane(), ::testing::StartsWith("cell "));
         // A double click on the grid reaches the view through the dialog: Drill.
         ui::SendMouse(Frame().View()->Grid()->m_hWnd, ui::WM_LBUTTONDBLCLK, {5, 5});
         // The message goes to the grid's own window, not to the dialog, and must lead to a single
         // event.
         EXPECT_EQ(sink->Of(kNavDrill).size(), 1u);
       },
       [](ui::HWND w) { Press(w, "cancel"); }});
}

}  // namespace
}  // namespace navigator::testing
