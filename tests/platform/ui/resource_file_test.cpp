/*
 * Loads resource texts and looks up what they entered, by id or by name. LoadResources answers
 * with an empty string on success and otherwise with a message naming the faulty line. What is
 * entered stays findable after the call, so each test keeps to ids of its own. The later tests add
 * the library as a second key, which decides between templates that share an id.
 */
#include "ui/resource_file.h"

#include <gtest/gtest.h>

#include "ui/dialog.h"
#include "ui/messages.h"
#include "ui/resources.h"
#include "win/module_state.h"

namespace ui {
namespace {

TEST(ResourceFile, DialogsAndTheirControlsAreEntered) {
  ASSERT_EQ(LoadResources(R"(# the rank dialog
dialog 9300 DResFile "Rank ""top""" 0 0 200 100 WS_EX_CONTEXTHELP
  Static IDC_STATIC "&Count:" 5 5 40 10
  Edit 1101 "" 45 5 40 12 WS_TABSTOP 0x2000
  Button 1098 "&Apply" 5 80 50 14 BS_DEFPUSHBUTTON -WS_VISIBLE
end
)"),
            "");
  // Names are matched without regard to case: the text enters DResFile.
  const DialogTemplate* dialog = FindDialogTemplate("dresfile");
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog, FindDialogTemplate(9300));
  EXPECT_EQ(dialog->caption, "Rank \"top\"");
  // The text names no plain style, so these are the defaults; the WS_EX_ word went to ex_style
  // instead.
  EXPECT_EQ(dialog->style, WS_POPUP | WS_CAPTION);
  EXPECT_EQ(dialog->ex_style, WS_EX_CONTEXTHELP);
  EXPECT_EQ(dialog->rect, (RECT{0, 0, 200, 100}));
  ASSERT_EQ(dialog->controls.size(), 3u);
  EXPECT_EQ(dialog->controls[0].id, IDC_STATIC);
  // Style words may be names or numbers, and they add to the default WS_VISIBLE. A leading minus
  // takes a default away, as the button below shows.
  EXPECT_EQ(dialog->controls[1].style, WS_VISIBLE | WS_TABSTOP | 0x2000u);
  // The text gives position and size, the template holds edges: 45 + 40 = 85 and 5 + 12 = 17.
  EXPECT_EQ(dialog->controls[1].rect, (RECT{45, 5, 85, 17}));
  EXPECT_EQ(dialog->controls[2].style, BS_DEFPUSHBUTTON);
}

TEST(ResourceFile, AFaultyTextNamesItsLineAndEntersNothing) {
  struct Case {
    const char* text;
    const char* failure;
  };
  const Case cases[] = {
      {"dialog 9301 DBad1 \"x\" 0 0 10 10\n  Edit 7 \"\" 0 0 1\nend",
       "line 2: a control needs a class, id, text and rectangle"},
      {"dialog 9302 DBad2 \"x\" 0 0 10 10\n  Edit 70000 \"\" 0 0 1 1\nend",
       "line 2: an id lies from 0 to 65535: 70000"},
      {"dialog 9303 DBad3 \"x\" 0 0 10 10 WS_NOSUCH\nend", "line 1: not a number: WS_NOSUCH"},
      {"dialog 9304 DBad4 \"x 0 0 10 10\nend", "line 1: a quote is not closed"},
      {"dialog 9305 DBad5 \"x\" 0 0 -10 10\nend", "line 1: a size is negative"},
      {"dialog 9306 DBad6 \"x\" 0 0 10 10\n", "line 1: dialog DBad6 has no end"},
      {"accelerators 1\n", "line 1: unknown entry accelerators"},
      {"menu 9311\n  item 1 \"A\"\n", "line 2: menu 9311 has no end"},
      {"menu 9312\n  popup \"A\"\n  end\n", "line 3: menu 9312 has no end"},
      {"menu 9313\n  item 1 \"A\" BOLD\nend\n", "line 2: not a menu flag: BOLD"},
      {"menu 9314\n  button 1 \"A\"\nend\n", "line 2: unknown menu entry button"},
      {"menu\n", "line 1: a menu needs an id alone"},
      {"toolbar 9315\n  button 0\nend\n", "line 2: a button's id is not 0"},
      {"toolbar 9316\n  item 1\nend\n", "line 2: a toolbar holds button <id> and separator lines"},
      {"toolbar 9317\n", "line 1: toolbar 9317 has no end"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(LoadResources(c.text), c.failure);
  }
  // Several of these texts open with a valid header and fail later, so this shows that nothing is
  // entered before the whole entry is read. The ranges must follow the ids in the table.
  for (int id = 9301; id <= 9306; ++id) EXPECT_EQ(FindDialogTemplate(id), nullptr);
  for (int id = 9311; id <= 9314; ++id) EXPECT_EQ(FindMenuTemplate(id), nullptr);
  for (int id = 9315; id <= 9317; ++id) EXPECT_EQ(FindToolBarTemplate(id), nullptr);
  EXPECT_EQ(LoadResourceFile("/no/such/file.rc"), "/no/such/file.rc: cannot be read");
}

TEST(ResourceFile, ALibraryEntersItsTextOnceAndStopsOnABrokenOne) {
  EnterLibraryResources("library", "dialog 9321 Once \"Once\" 0 0 10 10\nend\n");
  // Asked again, the library's text is not read again: a text that would stop the program passes.
  EnterLibraryResources("library", "broken");
  EXPECT_NE(FindDialogTemplate("Once"), nullptr);
  // The death test runs the call in a child process, so this process goes on. The name "other" is
  // new, so its text is read.
  EXPECT_DEATH(EnterLibraryResources("other", "dialog 9322\n"), "resources of other: line 1");
}

// Libraries number their templates each on its own: a dialog takes the one of the library whose
// module was current when it was made, and any library's where its own has none.
TEST(ResourceFile, ADialogTakesItsOwnLibrarysTemplateOfAnIdLibrariesShare) {
  ASSERT_EQ(LoadResources("dialog 9620 First \"A\" 0 0 50 20\nend\n", "LibraryA"), "");
  ASSERT_EQ(LoadResources("dialog 9620 Second \"B\" 0 0 50 20\nend\n", "LibraryB"), "");
  ASSERT_EQ(LoadResources("dialog 9621 Third \"C\" 0 0 50 20\nend\n", "LibraryA"), "");
  // Asked by id alone, the lookup gives LibraryA's template, the first entered.
  EXPECT_EQ(FindDialogTemplate(9620)->caption, "A");
  struct Probe : CDialog {
    using CDialog::CDialog;
    using CDialog::FindTemplate;
  };
  // The state must outlive the switch that makes it current, hence this order.
  const win::ModuleState library_b("LibraryB", {});
  const win::ModuleStateSwitch in_b(library_b);
  // Each Probe is made while LibraryB is current. It has its own 9620, but neither the name First
  // nor the id 9621, so those two come from LibraryA.
  EXPECT_EQ(Probe(9620).FindTemplate()->caption, "B");
  EXPECT_EQ(Probe("first").FindTemplate()->caption, "A");
  EXPECT_EQ(Probe(9621).FindTemplate()->caption, "C");
}

}  // namespace
}  // namespace ui
