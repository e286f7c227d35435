// The bases every dialog of the library stands on: context help, the sheet's button layout, the
// file dialog and the folder-browse edit, driven as a person drives them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "../server/support/test_settings.h"
#include "dialogs/folder_browse_edit.h"
#include "dialogs/help_dialog.h"
#include "dialogs/help_property_page.h"
#include "dialogs/help_property_sheet.h"
#include "dialogs/zvxl_file_dialog.h"
#include "support/while_open.h"
#include "ui/message_queue.h"
#include "ui/resources.h"
#include "ui/script_driver.h"
#include "ui/user_input.h"
#include "ui/window_api.h"
#include "ui/window_text.h"
#include "win/home.h"
#include "win/launcher_testing.h"
#include "win/module_state.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Template ids, usable only once AddTemplates has registered them.
constexpr int kDialog = 9501;
constexpr int kPage = 9502;

// Registers a dialog with an edit, OK and Cancel, and a page with an edit alone, since a property
// sheet brings its own buttons. The fixture calls it for each test.
void AddTemplates() {
  // Rectangles are left, top, right, bottom. The order of the controls is the tab order: the edit
  // takes the focus first and one tab reaches OK, which the F1 test relies on.
  ui::AddDialogTemplate(
      {kDialog,
       "DFramework",
       "Framework",
       ui::WS_CAPTION,
       0,
       {0, 0, 200, 80},
       {{"Edit", 1101, "", ui::WS_VISIBLE | ui::WS_TABSTOP, {5, 5, 105, 17}},
        {"Button", ui::IDOK, "OK", ui::WS_VISIBLE | ui::WS_TABSTOP | ui::BS_DEFPUSHBUTTON,
         {5, 60, 55, 74}},
        {"Button", ui::IDCANCEL, "Cancel", ui::WS_VISIBLE | ui::WS_TABSTOP, {60, 60, 110, 74}}}});
  ui::AddDialogTemplate({kPage,
                         "DFrameworkPage",
                         "General",
                         0,
                         0,
                         {0, 0, 180, 90},
                         {{"Edit", 1101, "", ui::WS_VISIBLE | ui::WS_TABSTOP, {5, 5, 105, 17}}}});
}

class DialogFramework : public ::testing::Test {
protected:
  // Launch requests outlive a single test, so the record is emptied before each one; the help file
  // path is what the tests expect to find in a request.
  DialogFramework() {
    AddTemplates();
    settings_.help_file_path = "zvxl.hlp";
    win::ClearLaunchRequests();
  }
  TestSettings settings_;
};

// Sends WM_HELP as the system would and returns the handler's answer. SendMessage returns only
// after the message is handled, so `info` may be a local of the caller.
ui::LRESULT AskHelp(ui::HWND window, const ui::HELPINFO* info) {
  return ui::SendMessage(window, ui::WM_HELP, 0, reinterpret_cast<ui::LPARAM>(info));
}

// For each case a dialog or a sheet is opened, asked for help twice while open, and the recorded
// help requests are examined after it closes.
TEST_F(DialogFramework, ContextHelpPopsUpAContextOrTheFilesHelpForStandardButtons) {
  struct Case {
    int control_id;
    std::uint32_t context;
    bool on_sheet;
    std::uint32_t command;  // 0: no help call
  };
  // A control with a context gets that context's popup; without one, only the standard buttons
  // lead to a help call, and control 10 is not among them.
  const Case cases[] = {
      {1101, 555, false, win::HELP_CONTEXTPOPUP},
      {ui::IDOK, 0, false, win::HELP_WM_HELP},
      {ui::IDHELP, 0, false, win::HELP_WM_HELP},
      {10, 0, false, 0},
      {ui::IDCANCEL, 0, true, win::HELP_WM_HELP},
      {ui::IDHELP, 0, true, 0},  // on a sheet only OK and Cancel
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control_id);
    // Without this, the count below would include the requests of earlier cases.
    win::ClearLaunchRequests();
    auto ask = [&](ui::HWND window) {
      const ui::HELPINFO info{
          sizeof(ui::HELPINFO), ui::HELPINFO_WINDOW, c.control_id, window, c.context, {}};
      // The message counts as handled even in the cases where no help call is made.
      EXPECT_EQ(AskHelp(window, &info), ui::TRUE);
      // The same question without an item window must be turned down. It must also record nothing,
      // or the count of one request below would fail.
      const ui::HELPINFO no_item{sizeof(ui::HELPINFO), ui::HELPINFO_WINDOW, c.control_id,
                                 ui::kNoWindow,        c.context,           {}};
      EXPECT_EQ(AskHelp(window, &no_item), ui::FALSE);
    };
    WhileOpen body(ask);
    ui::InputSourceScope scope(body);
    if (c.on_sheet) {
      // The sheet keeps the page's address, so the page is declared first and outlives it.
      HelpPropertyPage page(&settings_, kPage);
      HelpPropertySheet sheet(&settings_, "Options");
      sheet.AddPage(&page);
      sheet.DoModal();
    } else {
      HelpDialog dialog(&settings_, kDialog, nullptr);
      dialog.DoModal();
    }
    const auto requests = win::LaunchRequests();
    if (c.command == 0) {
      EXPECT_THAT(requests, IsEmpty());
      continue;
    }
    // ASSERT rather than EXPECT, since the lines below read requests[0].
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].file, "zvxl.hlp");
    EXPECT_EQ(requests[0].command, c.command);
    if (c.command == win::HELP_CONTEXTPOPUP) {
      // The popup carries the control's own context number, 555 in the first case.
      EXPECT_EQ(requests[0].data, 555u);
    }
    if (c.command == win::HELP_WM_HELP) {
      EXPECT_THAT(requests[0].help_ids, IsEmpty());
    }
  }
}

TEST_F(DialogFramework, F1OnAControlAsksTheDialogForHelpOnIt) {
  ui::ScriptDriver driver("key F1\ncancel\n");
  ui::InputSourceScope scope(driver);
  HelpDialog dialog(&settings_, kDialog, nullptr);
  EXPECT_EQ(dialog.DoModal(), ui::IDCANCEL);
  EXPECT_THAT(driver.Failures(), IsEmpty());
  // The edit has the focus, is no standard button and has no help context of its own.
  EXPECT_THAT(win::LaunchRequests(), IsEmpty());

  // One tab moves the focus from the edit to OK, a standard button, so F1 now leads to a help
  // call.
  ui::ScriptDriver on_ok("tab\nkey F1\ncancel\n");
  ui::InputSourceScope ok_scope(on_ok);
  HelpDialog again(&settings_, kDialog, nullptr);
  again.DoModal();
  // The record was not cleared between the two dialogs, but the first left it empty, so this
  // single request comes from the second.
  ASSERT_EQ(win::LaunchRequests().size(), 1u);
  EXPECT_EQ(win::LaunchRequests()[0].command, win::HELP_WM_HELP);
}

// A page that lays out its sheet's buttons as the option pages do.
class OptionPage : public HelpPropertyPage {
public:
  OptionPage(CSettings* settings, unsigned flags)
      : HelpPropertyPage(settings, kPage), flags_(flags) {}
  // The buttons are laid out from the page because the sheet's window exists by the time its page
  // is initialised. The base class goes first.
  ui::BOOL OnInitDialog() override {
    HelpPropertyPage::OnInitDialog();
    // An unchecked cast: this page may be added only to a HelpPropertySheet.
    static_cast<HelpPropertySheet*>(GetParent())->MoveButtons(flags_);
    return ui::TRUE;
  }

private:
  unsigned flags_;
};

TEST_F(DialogFramework, MoveButtonsFiveShowsCancelAtTheRightAndOkBesideIt) {
  // Only the buttons named in the flags stay visible; Help and Apply are left out and must be
  // hidden.
  OptionPage page(&settings_, HelpPropertySheet::kShowOk | HelpPropertySheet::kShowCancel);
  HelpPropertySheet sheet(&settings_, "Preferences");
  sheet.AddPage(&page);
  WhileOpen body([](ui::HWND window) {
    EXPECT_TRUE(ui::GetExStyle(window) & ui::WS_EX_CONTEXTHELP);
    const ui::RECT client = ui::GetClientRect(window);
    // Brings a button's screen rectangle into the sheet's client coordinates, so that it can be
    // compared with the client area's edges.
    auto at = [&](int id) {
      return ui::ScreenToClient(window, ui::GetWindowRect(ui::GetDlgItem(window, id)));
    };
    EXPECT_FALSE(ui::IsWindowVisible(ui::GetDlgItem(window, ui::IDHELP)));
    EXPECT_FALSE(ui::IsWindowVisible(ui::GetDlgItem(window, ui::ID_APPLY_NOW)));
    const ui::RECT cancel = at(ui::IDCANCEL), ok = at(ui::IDOK);
    // Cancel keeps 5 from the right and bottom edges, and OK ends 7 before Cancel. In a client
    // area 300 wide, a Cancel 75 wide spans 220 to 295 and OK ends at 213.
    EXPECT_EQ(cancel.right, client.right - 5);
    EXPECT_EQ(cancel.bottom, client.bottom - 5);
    EXPECT_EQ(ok.right, cancel.left - 7);
    EXPECT_EQ(ok.top, cancel.top);
    EXPECT_TRUE(ui::IsWindowVisible(ui::GetDlgItem(window, ui::IDOK)));
  });
  ui::InputSourceScope scope(body);
  // Keeps what the sheet writes to stderr out of the test's output. Google Test allows one capture
  // at a time, so each needs its matching GetCapturedStderr.
  testing::internal::CaptureStderr();
  sheet.DoModal();
  testing::internal::GetCapturedStderr();
}

// A sheet named by a string id takes its caption from the caller's strings, and its help.
TEST_F(DialogFramework, ASheetsCaptionIdNamesItFromTheStrings) {
  static constexpr win::StringResource kStrings[] = {{9510, "Preferences"}};
  // Must be in place before the sheet is built from the id, and it stays until the end of the
  // test.
  const win::ModuleState program("Framework", kStrings, win::ModuleRole::Program);
  HelpPropertyPage page(&settings_, kPage);
  HelpPropertySheet sheet(&settings_, 9510u);
  sheet.AddPage(&page);
  WhileOpen body([](ui::HWND window) {
    EXPECT_EQ(ui::GetWindowText(window), "Preferences");
    // A plain page never calls MoveButtons, so Help remains visible.
    EXPECT_TRUE(ui::IsWindowVisible(ui::GetDlgItem(window, ui::IDHELP)));
  });
  ui::InputSourceScope scope(body);
  testing::internal::CaptureStderr();
  sheet.DoModal();
  testing::internal::GetCapturedStderr();
}

// Both template forms keep the caller's help ids as given (the array stays the caller's) and
// title the page's tab with the caption string in place of the template's caption.
TEST_F(DialogFramework, APageKeepsItsHelpIdsAndTitlesItsTabFromTheCaptionString) {
  static constexpr win::StringResource kStrings[] = {{9511, "Layout"}};
  const win::ModuleState program("Framework", kStrings, win::ModuleRole::Program);
  // Pairs of control id and help context, closed by a pair of zeros, as WinHelp expects. Static
  // storage keeps the array valid for as long as the pages point to it.
  static constexpr std::uint32_t kHelpIds[] = {1101, 4101, 0, 0};
  // Opens the base's stored pointer to the test; the inherited constructors let it be built in
  // each of the forms below.
  struct Page : HelpPropertyPage {
    using HelpPropertyPage::HelpPropertyPage;
    const std::uint32_t* HelpIds() const { return m_pHelpIds; }
  };
  Page by_id(&settings_, kPage, 9511, kHelpIds);
  Page by_name(&settings_, "DFrameworkPage", 9511, kHelpIds);
  // Pointers are compared, not contents: a page that copied the array would fail.
  EXPECT_EQ(by_id.HelpIds(), kHelpIds);
  EXPECT_EQ(by_name.HelpIds(), kHelpIds);
  // A page built from the settings alone has no help ids.
  EXPECT_EQ(Page(&settings_).HelpIds(), nullptr);

  HelpPropertySheet sheet(&settings_, "Options");
  sheet.AddPage(&by_id);
  sheet.AddPage(&by_name);
  WhileOpen body([](ui::HWND window) {
    // Both tabs must read "Layout"; the template's own caption is "General".
    EXPECT_THAT(ui::DescribeWindow(window), ::testing::HasSubstr("pages: >Layout | Layout\n"));
  });
  ui::InputSourceScope scope(body);
  testing::internal::CaptureStderr();
  // A page whose template is missing leaves no sheet to open, and the check above unrun.
  EXPECT_EQ(sheet.DoModal(), ui::IDCANCEL);
  testing::internal::GetCapturedStderr();
}

// Runs the same sheet with and without a Help button, measuring the buttons before and after
// HideHelpButton.
TEST_F(DialogFramework, HideHelpButtonPutsApplyInHelpsPlaceAndLeavesASheetWithoutHelpAlone) {
  for (bool has_help : {true, false}) {
    SCOPED_TRACE(has_help);
    HelpPropertyPage page(&settings_, kPage);
    HelpPropertySheet sheet(&settings_, "Options");
    // The flag has to be cleared before DoModal, which builds the sheet from it.
    if (!has_help) sheet.m_psh.dwFlags &= ~ui::PSH_HASHELP;
    sheet.AddPage(&page);
    WhileOpen body([&](ui::HWND window) {
      const ui::HWND help = ui::GetDlgItem(window, ui::IDHELP);
      // Measured before the call, because Apply is expected to end where Help ended.
      const ui::RECT help_place = ui::GetWindowRect(help);
      const ui::RECT ok_before = ui::GetWindowRect(ui::GetDlgItem(window, ui::IDOK));
      const ui::RECT apply_before = ui::GetWindowRect(ui::GetDlgItem(window, ui::ID_APPLY_NOW));
      sheet.HideHelpButton();
      const ui::RECT apply = ui::GetWindowRect(ui::GetDlgItem(window, ui::ID_APPLY_NOW));
      const ui::RECT ok = ui::GetWindowRect(ui::GetDlgItem(window, ui::IDOK));
      if (has_help) {
        EXPECT_FALSE(ui::IsWindowVisible(help));
        EXPECT_EQ(apply.right, help_place.right);
        // OK shifts by the same distance as Apply. If Help ended at 400 and Apply at 319, both
        // move 81 to the right.
        EXPECT_EQ(ok.left - ok_before.left, help_place.right - apply_before.right);
      } else {
        // Without Help there is no gap to close, so OK must keep its exact place and size.
        EXPECT_EQ(ok, ok_before);
      }
    });
    ui::InputSourceScope scope(body);
    testing::internal::CaptureStderr();
    sheet.DoModal();
    testing::internal::GetCapturedStderr();
  }
}

TEST_F(DialogFramework, FileDialogAddsTheDefaultExtensionAndAsksBeforeReplacing) {
  const std::string folder = win::HomeFolder();
  // The temporary stream closes at the end of the statement, so the file is complete on disk
  // before a dialog looks for it.
  std::ofstream(folder + "/sales.mdc") << "cube";
  // Open: a typed name without an extension comes back with ".mdc".
  {
    ui::ScriptDriver driver("[Open] type 1152 \"sales\"\nok\n");
    ui::InputSourceScope scope(driver);
    ZVXLFileDialog dialog(true, "Cubes (*.mdc)|*.mdc|All Files (*.*)|*.*||", nullptr);
    dialog.m_ofn.lpstrInitialDir = folder;
    EXPECT_EQ(dialog.DoModal(), ui::IDOK);
    EXPECT_THAT(driver.Failures(), IsEmpty());
    EXPECT_EQ(dialog.GetTrueFileName(), folder + "/sales.mdc");
  }
  // Open of a missing file: told, and the dialog stays; the person cancels.
  {
    // The "[Open] ok" step answers the message about the missing file; the "expect" after it
    // succeeds only if the file dialog is still there.
    ui::ScriptDriver driver(
        "type 1152 \"missing\"\nok\n[Open] ok\n[Open] expect 1120 \"\"\ncancel\n");
    ui::InputSourceScope scope(driver);
    ZVXLFileDialog dialog(true, "Cubes (*.mdc)|*.mdc||", nullptr);
    dialog.m_ofn.lpstrInitialDir = folder;
    EXPECT_EQ(dialog.DoModal(), ui::IDCANCEL);
    EXPECT_THAT(driver.Failures(), IsEmpty());
  }
  // Save over an existing file: asked; "no" keeps the dialog, "yes" replaces.
  {
    // Selecting the file in the list fills the name box. After "no" the second ok must ask again,
    // and only "yes" closes the dialog.
    ui::ScriptDriver driver(
        "select 1120 \"sales.mdc\"\nexpect 1152 \"sales.mdc\"\nok\n[Save As] no\nok\n[Save As] "
        "yes\n");
    ui::InputSourceScope scope(driver);
    // OFN_OVERWRITEPROMPT is what makes the dialog ask before it accepts an existing file.
    ZVXLFileDialog dialog(false, "mdc", "", "Cubes (*.mdc)|*.mdc||",
                          ui::OFN_HIDEREADONLY | ui::OFN_OVERWRITEPROMPT, nullptr);
    dialog.m_ofn.lpstrInitialDir = folder;
    EXPECT_EQ(dialog.DoModal(), ui::IDOK);
    EXPECT_THAT(driver.Failures(), IsEmpty());
    EXPECT_EQ(dialog.GetFileName(), "sales.mdc");
  }
}

// The owner of a folder-browse edit, as the options pages attach it.
class FolderOwner : public HelpDialog {
public:
  explicit FolderOwner(CSettings* settings) : HelpDialog(settings, kDialog, nullptr) {}
  // The edit is attached after the base class has run, when the dialog's controls exist. The
  // result is kept for the test to check once the dialog has closed.
  ui::BOOL OnInitDialog() override {
    HelpDialog::OnInitDialog();
    attached = edit.AttachToDialogItem(1101, this);
    edit.SetBrowseMode(CFolderBrowseEdit::kShellMode);
    return ui::TRUE;
  }
  CFolderBrowseEdit edit;
  bool attached = false;
};

TEST_F(DialogFramework, FolderBrowseEditAddsItsButtonAndBrowsesFromTheCurrentDirectory) {
  // The current directory belongs to the whole process, so the change outlasts this test.
  std::filesystem::current_path(win::HomeFolder());
  // Does not fail if the folder is already there from an earlier run.
  std::filesystem::create_directory(win::HomeFolder() + "/reports");
  // The first browse shows the current directory and is cancelled, which must leave the edit
  // empty. In the second the relative name "reports" is accepted and comes back as a full path
  // under the home folder.
  ui::ScriptDriver driver(
      "[Framework] click ...\n"
      "[Browse for Folder] expect 14148 \"" +
      win::HomeFolder() +
      "\"\n"
      "[Browse for Folder] cancel\n"
      "[Framework] expect 1101 \"\"\n"
      "click ...\n"
      "paste 14148 \"reports\"\n"
      "ok\n"
      "expect 1101 \"" +
      win::HomeFolder() +
      "/reports\"\n"
      "ok\n");
  ui::InputSourceScope scope(driver);
  FolderOwner owner(&settings_);
  EXPECT_EQ(owner.DoModal(), ui::IDOK);
  EXPECT_TRUE(owner.attached);
  EXPECT_THAT(driver.Failures(), IsEmpty());
  EXPECT_EQ(owner.edit.GetBrowseMode(), CFolderBrowseEdit::kShellMode);
}

}  // namespace
