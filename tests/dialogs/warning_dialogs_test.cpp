// The warnings and the missing-cube question, answered as a person answers them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

#include "../server/support/test_settings.h"
#include "dialogs/break_subset_dialog.h"
#include "dialogs/delete_subset_dialog.h"
#include "dialogs/missing_cube_dialog.h"
#include "dialogs/overwrite_warning_dialog.h"
#include "ui/script_driver.h"
#include "ui/window_api.h"
#include "win/modal_testing.h"

namespace {

using ::testing::IsEmpty;

// The preferences in settings_ live for a whole test, so what one dialog stores decides whether
// the next one appears.
class WarningDialogs : public ::testing::Test {
protected:
  // The record of asked modals outlives a test, so it is emptied before each one.
  WarningDialogs() { win::ClearAskedModals(); }

  // Runs the dialog on the script, which must be used up; answers DoModal's result.
  template <class Dialog>
  int Run(Dialog& dialog, const std::string& script) {
    // The scope comes after the driver and is destroyed before it, so the input source in use
    // never outlives its driver.
    ui::ScriptDriver driver(script);
    ui::InputSourceScope scope(driver);
    const int result = dialog.DoModal();
    EXPECT_THAT(driver.Failures(), IsEmpty());
    return result;
  }

  TestSettings settings_;
};

// Three dialogs share the settings. Cancel discards the cleared check, so the second dialog still
// appears; its OK stores the check, so the third has nothing to ask.
TEST_F(WarningDialogs, BreakSubsetAsksOnlyWhileItsPreferenceIsOnAndOnlyOkStoresTheCheck) {
  DBreakSubset shown(&settings_, nullptr);
  EXPECT_EQ(Run(shown,
                "[Subset Breakage] expect 1121 \"You are about to break a subset in this "
                "Zorvane standard report.\"\n"
                "check \"Show this message again\" off\ncancel\n"),
            ui::IDCANCEL);
  EXPECT_TRUE(settings_.warn_before_breaking_subsets);

  DBreakSubset confirmed(&settings_, nullptr);
  EXPECT_EQ(Run(confirmed, "check \"Show this message again\" off\nok\n"), ui::IDOK);
  EXPECT_FALSE(settings_.warn_before_breaking_subsets);

  // Forgets the two dialogs already shown, so that the list below can tell whether the third one
  // asked anything.
  win::ClearAskedModals();
  DBreakSubset silent(&settings_, nullptr);
  // With the preference off, DoModal answers OK at once, letting the caller go on as if the user
  // had agreed.
  EXPECT_EQ(Run(silent, ""), ui::IDOK);
  EXPECT_THAT(win::AskedModals(), IsEmpty());
}

// The buttons are Yes and No, but callers get IDOK and IDCANCEL. As with the subset warning,
// refusing leaves the preference as it was even though the check was cleared.
TEST_F(WarningDialogs, OverwriteWarningStoresItsCheckOnYesOnly) {
  DOverWriteWarning refused(&settings_, "Overwrite it?", nullptr);
  EXPECT_EQ(Run(refused,
                "[Overwrite Worksheet] expect 1073 \"Overwrite it?\"\n"
                "check \"Always show this message\" off\nclick No\n"),
            ui::IDCANCEL);
  EXPECT_TRUE(settings_.alert_before_overwrite);

  DOverWriteWarning accepted(&settings_, "Overwrite it?", nullptr);
  EXPECT_EQ(Run(accepted, "check \"Always show this message\" off\nclick Yes\n"), ui::IDOK);
  EXPECT_FALSE(settings_.alert_before_overwrite);

  win::ClearAskedModals();
  DOverWriteWarning silent(&settings_, "Overwrite it?", nullptr);
  EXPECT_EQ(Run(silent, ""), ui::IDOK);
  EXPECT_THAT(win::AskedModals(), IsEmpty());
}

// Both choices end in IDOK, so a caller has to ask Delete() which one was made; deleting is the
// choice the dialog opens with.
TEST_F(WarningDialogs, DeleteSubsetOpensOnDeleteAndTellsTheChoice) {
  DDeleteSubset kept(&settings_, nullptr);
  EXPECT_EQ(Run(kept, "[Dialog] expect \"Delete all affected subsets from the report\" on\nok\n"),
            ui::IDOK);
  EXPECT_TRUE(kept.Delete());

  DDeleteSubset broken(&settings_, nullptr);
  EXPECT_EQ(Run(broken, "click \"Break all affected subsets and leave them in the report\"\nok\n"),
            ui::IDOK);
  EXPECT_FALSE(broken.Delete());
}

// Looks at the window open before the script's next step, once.
class Look : public ui::InputSource {
public:
  explicit Look(std::function<void(ui::HWND)> body) : body_(std::move(body)) {}
  bool Step(const ui::ModalRun& run) override {
    // The function is moved out and body_ emptied before the call, so a Step that arrives while it
    // runs, or later, finds nothing to do.
    if (body_) std::exchange(body_, nullptr)(run.window);
    // False says that no input was given, which leaves the step to the script.
    return false;
  }

private:
  // Empty once the look has been taken.
  std::function<void(ui::HWND)> body_;
};

TEST_F(WarningDialogs, MissingCubeShowsTheConnectionLiterallyAndTakesATypedOne) {
  DMissingCube dialog(&settings_, "/cubes/R&D.mdc", false, nullptr);
  Look look([](ui::HWND window) {
    // In a static text a single & marks the next letter as a mnemonic, so the message needs R&&D
    // to display R&D. The edit, which the script checks, holds the path as it is.
    EXPECT_EQ(ui::GetWindowText(ui::GetDlgItem(window, DMissingCube::IDC_MESSAGE)),
              "Zorvane for Excel was unable to access the requested cube:\n\n/cubes/R&&D.mdc\n\n"
              "Type the name of an alternative cube below or click Browse.");
    // OK waits for a change of the connection.
    EXPECT_FALSE(ui::IsWindowEnabled(ui::GetDlgItem(window, ui::IDOK)));
  });
  // Pasting a path other than the missing one is what enables OK for the last step.
  ui::ScriptDriver driver(
      "[Missing Cube] expect 1042 \"/cubes/R&D.mdc\"\npaste 1042 \"/moved/R&D.mdc\"\nok\n");
  ui::InputSourceScope scope(driver);
  // The scope opened last is asked first, so the look happens before the paste changes the state
  // of OK.
  ui::InputSourceScope looking(look);  // asked before the script
  EXPECT_EQ(dialog.DoModal(), ui::IDOK);
  EXPECT_THAT(driver.Failures(), IsEmpty());
  std::string connection;
  dialog.GetConnectionString(connection);
  EXPECT_EQ(connection, "/moved/R&D.mdc");
}

// Browsing decides OK after the edit shows the browse's answer: the same cube as the missing one,
// or a cancelled browse, leaves OK disabled.
TEST_F(WarningDialogs, MissingCubeBrowseEnablesOkOnlyForAnotherCube) {
  // The missing cube is /cubes/sales.mdc in each case. Browsing to that same path or cancelling
  // leaves OK disabled, and a cancel also leaves the edit empty; /moved/sales.mdc enables it.
  const struct {
    const char* answer;  // the browse's steps
    bool ok_enabled;
    const char* shown;
  } cases[] = {
      {"[Connect to a Cube] paste 1001 \"/cubes/sales.mdc\"\nok\n", false, "/cubes/sales.mdc"},
      {"[Connect to a Cube] cancel\n", false, ""},
      {"[Connect to a Cube] paste 1001 \"/moved/sales.mdc\"\nok\n", true, "/moved/sales.mdc"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    DMissingCube dialog(&settings_, "/cubes/sales.mdc", false, nullptr);
    // The script ends by pressing OK in all cases, also where it is disabled, so the outcome of
    // that press tells the state of the button.
    ui::ScriptDriver driver(std::string("[Missing Cube] click 1039\n") + c.answer +
                            "[Missing Cube] expect 1042 \"" + c.shown + "\"\nok\n");
    ui::InputSourceScope scope(driver);
    const int result = dialog.DoModal();
    if (c.ok_enabled) {
      EXPECT_THAT(driver.Failures(), IsEmpty());
      EXPECT_EQ(result, ui::IDOK);
      std::string connection;
      dialog.GetConnectionString(connection);
      EXPECT_EQ(connection, c.shown);
    } else {
      // OK is disabled: the step fails and the dialog is closed unattended.
      ASSERT_EQ(driver.Failures().size(), 1u);
      // Exactly one failure means that the check of the edit before it passed and the press of OK
      // is what failed.
      EXPECT_THAT(driver.Failures()[0], ::testing::HasSubstr("cannot be pressed"));
      EXPECT_EQ(result, ui::IDCANCEL);
    }
  }
}

}  // namespace
