// Command bars as the filter bar builds them: popups with their own bars, FindControl by tag,
// the climb through Parent, a deleted bar that stops answering, and the macros a person runs by
// opening a popup or choosing an entry.
#include "excel/command_bar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "excel/dispids.h"
#include "excel/excel_testing.h"
#include "excel_fixture.h"

namespace excel_test {
namespace {

using namespace ole;

// Drives a command bar through calls by dispatch id, as an outside client would, and checks the
// results against the C++ objects behind the drivers. Controls fetches the control list of a bar
// or a popup, Add puts a control into that list, and the returned drivers set tags, actions and
// the enabled state. The tests then search, climb and delete through the same drivers, or cast a
// driver's object to CommandBarControl to act as a person would. A driver keeps its object
// reachable after deletion, which is how the tests can see a deleted control or bar raise
// DispatchException.
class CommandBarTest : public SpreadsheetFixture, public ::testing::Test {
protected:
  CommandBarTest() : SpreadsheetFixture(Version::kExcel97) {}

  // One helper serves bars and popups because the caller names the property: kBarControls for a
  // bar, kPopupControls for a popup.
  static DispatchDriver Controls(DispatchDriver& owner, DISPID controls) {
    return DispatchDriver(owner.GetProperty(controls, VT_DISPATCH).AsDispatch());
  }
  // Left as Missing, before puts the new control at the end; a number puts it ahead of the control
  // now at that position. The tag is written afterwards as a property of the new control.
  static DispatchDriver Add(DispatchDriver& controls, std::int32_t type, const std::string& tag,
                            const Variant& before = Variant::Missing()) {
    DispatchDriver control(controls
                               .InvokeHelper(dispid::kControlsAdd, DISPATCH_METHOD, VT_DISPATCH,
                                             type, Variant::Missing(), "17", before,
                                             Variant::Bool(false))
                               .AsDispatch());
    control.SetProperty(dispid::kControlTag, tag);
    return control;
  }

  // Must stay ahead of bar_driver_, which is built from it: members are initialised in the order
  // they are declared. The base class has already made app_ by then.
  Ref<CommandBar> bar_ = app_->AddCommandBar("Zorvane");
  DispatchDriver bar_driver_{DispatchPtr(bar_)};
};

TEST_F(CommandBarTest, PopupsHoldBarsWhoseParentLeadsBackToThePopup) {
  DispatchDriver line = Controls(bar_driver_, dispid::kBarControls);
  Add(line, msoControlPopup, "01");
  DispatchDriver second = Add(line, msoControlPopup, "02");
  DispatchDriver entries = Controls(second, dispid::kPopupControls);
  Add(entries, msoControlButton, "5");
  // Going in ahead of position 1, popup "00" pushes "01" to 2 and "02" from 2 to 3, the index
  // checked below.
  Add(line, msoControlPopup, "00", 1);

  EXPECT_EQ(line.GetProperty(dispid::kControlsCount, VT_I4).AsI4(), 3);
  EXPECT_EQ(second.GetProperty(dispid::kControlIndex, VT_I4).AsI4(), 3);

  // Control "5" sits inside popup "02", not on the bar itself, so the final True is needed to make
  // the search go down into popups.
  DispatchDriver found(bar_driver_
                           .InvokeHelper(dispid::kBarFindControl, DISPATCH_METHOD, VT_DISPATCH,
                                         Variant::Missing(), Variant::Missing(), "5",
                                         Variant::Missing(), Variant::Bool(true))
                           .AsDispatch());
  ASSERT_TRUE(found.GetDispatch());
  // The climb takes two steps: the button's parent is the popup's own bar, and that bar's parent
  // is the popup control.
  DispatchDriver popup_bar(found.GetProperty(dispid::kControlParent, VT_DISPATCH).AsDispatch());
  DispatchDriver popup(popup_bar.GetProperty(dispid::kBarParent, VT_DISPATCH).AsDispatch());
  EXPECT_EQ(popup.GetDispatch(), second.GetDispatch());
  EXPECT_EQ(popup.GetProperty(dispid::kControlTag, VT_BSTR).AsBStr().Text(), "02");

  // Deleting popup "02" leaves "00" and "01" on the bar and takes its entry "5" along. The found
  // driver still refers to that entry, so reading its tag raises.
  popup.InvokeHelper(dispid::kControlDelete, DISPATCH_METHOD, VT_EMPTY, Variant::Bool(false));
  EXPECT_EQ(bar_->Controls().size(), 2u);
  EXPECT_THROW(found.GetProperty(dispid::kControlTag, VT_BSTR), DispatchException);
}

TEST_F(CommandBarTest, ADeletedBarRaisesOnIndex) {
  EXPECT_EQ(bar_driver_.GetProperty(dispid::kBarIndex, VT_I4).AsI4(), 1);
  // The fixture still holds a reference to the bar, so the next call reaches an object that knows
  // it is deleted.
  inject::DeleteCommandBar(*app_, *bar_);
  EXPECT_THROW(bar_driver_.GetProperty(dispid::kBarIndex, VT_I4), DispatchException);
}

TEST_F(CommandBarTest, OpeningAPopupOrChoosingAnEntryRunsTheMacroItsActionNames) {
  std::vector<std::string> ran;
  app_->RegisterMacro("LoadPopup", [&](CommandBarControl& control) {
    // The tag is noted before the delete, since reading it from a deleted control raises.
    ran.push_back("LoadPopup " + control.Tag());
    // The macro may delete the very control that runs it.
    DispatchDriver(DispatchPtr(&control))
        .InvokeHelper(dispid::kControlDelete, DISPATCH_METHOD, VT_EMPTY, Variant::Bool(false));
  });
  app_->RegisterMacro(
      "ModifyQC", [&](CommandBarControl& control) { ran.push_back("ModifyQC " + control.Tag()); });
  DispatchDriver line = Controls(bar_driver_, dispid::kBarControls);
  DispatchDriver popup = Add(line, msoControlPopup, "01");
  popup.SetProperty(dispid::kControlOnAction, "loadpopup");  // names are found in any case
  DispatchDriver entries = Controls(popup, dispid::kPopupControls);
  DispatchDriver entry = Add(entries, msoControlButton, "5");
  entry.SetProperty(dispid::kControlOnAction, "ModifyQC");
  DispatchDriver disabled = Add(entries, msoControlButton, "6");
  disabled.SetProperty(dispid::kControlOnAction, "ModifyQC");
  disabled.SetProperty(dispid::kControlEnabled, Variant::Bool(false));
  DispatchDriver no_action = Add(entries, msoControlButton, "7");

  // Choose and Open belong to the C++ class, not to the dispatch calls, so the test casts down to
  // it. Casting to a reference throws if the object is of another type.
  auto& popup_control = dynamic_cast<CommandBarControl&>(*popup.GetDispatch());
  auto& entry_control = dynamic_cast<CommandBarControl&>(*entry.GetDispatch());
  entry_control.Choose();
  dynamic_cast<CommandBarControl&>(*disabled.GetDispatch()).Choose();
  dynamic_cast<CommandBarControl&>(*no_action.GetDispatch()).Choose();
  EXPECT_THROW(entry_control.Open(), DispatchException);  // a button is chosen, not opened
  popup_control.Open();
  // The order shows that the entry ran first and the popup second. The disabled button, the one
  // without an action and the refused Open added nothing.
  EXPECT_EQ(ran, (std::vector<std::string>{"ModifyQC 5", "LoadPopup 01"}));
  EXPECT_TRUE(bar_->Controls().empty());
  EXPECT_THROW(popup_control.Open(), DispatchException);  // gone with its popup

  DispatchDriver unknown = Add(line, msoControlButton, "8");
  unknown.SetProperty(dispid::kControlOnAction, "Missing");
  // A try block instead of EXPECT_THROW, because the message is checked too; ADD_FAILURE covers
  // the case where Choose returns normally.
  try {
    dynamic_cast<CommandBarControl&>(*unknown.GetDispatch()).Choose();
    ADD_FAILURE() << "no exception";
  } catch (const DispatchException& e) {
    EXPECT_EQ(e.Description(), "The macro 'Missing' cannot be found.");
  }
}

}  // namespace
}  // namespace excel_test
