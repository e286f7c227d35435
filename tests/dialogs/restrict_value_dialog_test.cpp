// The value restriction dialog and the dimension setting it runs, on the sales cube.
#include "dialogs/restrict_value_dialog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "../nodes/support/test_cube.h"
#include "../server/support/test_settings.h"
#include "dialogs/modify_dimension_dialog.h"
#include "dialogs/subset_images.h"
#include "nodes/sets/value_set_definition.h"
#include "person.h"
#include "ui/controls/tree_ctrl.h"
#include "ui/script_driver.h"
#include "ui/window_text.h"
#include "win/locale.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Tests share one sales cube per fixture and drive the dialog through scripts, then check what it
// left in the value set definition.
class RestrictValue : public nodes_test::SalesCubeTest {
protected:
  // The message box that refuses a bad count carries the application name as its title, and the
  // script in ACountNotAboveZeroIsToldAndTheDialogStays waits for exactly this text.
  RestrictValue() { win::SetApplicationName("Zorvane for Excel"); }

  // Edits `value` in place, so a second call with the same definition reopens the dialog on what
  // the first one accepted. A failed step is reported without stopping the test, and the dialog's
  // result is still returned.
  int Run(CValueSetDefinition& value, const std::string& script) {
    ui::ScriptDriver driver(script);
    // Declared after the driver so that it is destroyed first; the driver must outlive the scope
    // that refers to it.
    ui::InputSourceScope scope(driver);
    // The dialog is handed a category below the top of its dimension, yet a fresh definition is
    // expected to open on "All products" and to store the PROD category itself.
    DRestrictValue dialog(&settings_, Category("PROD", "CAMP"), &value, nullptr);
    const int result = dialog.DoModal();
    EXPECT_THAT(driver.Failures(), IsEmpty());
    return result;
  }

  ZVDSCategory* Category(const char* dimension, const char* code) {
    return cube_->GetCategoryNodeFromCode(dimension, code);
  }

  TestSettings settings_;
};

// The script changes nothing but the region, so the count 10, Largest and Revenue are what the
// dialog fills in for an empty definition.
TEST_F(RestrictValue, AFreshRestrictionIsTheLargestTenOfTheFirstMeasure) {
  CValueSetDefinition value;
  EXPECT_EQ(Run(value,
                R"([Restrict By Value] expect "Select categories from the dimension:" "All products"
expect The "on"
expect 1178 "Largest"
expect 1176 "10"
expect "Using values from the measure:" "Revenue"
select "Based on the dimension setting:" "World"
ok
)"),
            ui::IDOK);
  EXPECT_EQ(value.GetRestrictionType(), CSetDefinition::VALUE_RESTRICTION_TYPE(1));
  EXPECT_EQ(value.GetFirstBound().GetInt32(), 10);
  EXPECT_EQ(value.GetName(), "10 Largest values of Revenue");
  // One category for each dimension, in this order, with the chosen measure last. The region sits
  // at index 2, which a later test relies on when it reads the context by position.
  EXPECT_THAT(
      value.GetContextCats(),
      ElementsAre(Category("PROD", "PROD"), Category("TIME", "TIME"), Category("REG", "WORLD"),
                  Category("CHAN", "CHAN"), Category("MEAS", "REV")));
}

// The second number is typed once, before the comparison goes to "less than" and back to
// "between"; 2500.5 has to survive that detour to reach the stored bound and the name.
TEST_F(RestrictValue, BetweenShowsTheSecondNumberAndTitlesBothBounds) {
  CValueSetDefinition value;
  Run(value, R"([Restrict By Value] click Values
select 1180 "between"
type 1181 "1000"
type 1186 "2500.5"
select 1180 "less than"
select 1180 "between"
ok
)");
  EXPECT_EQ(value.GetRestrictionType(), CSetDefinition::VALUE_RESTRICTION_TYPE(5));
  // The bounds go into the name as numbers rather than as typed fields with fixed decimals: 1000
  // has no fraction, 2500.5 keeps one digit.
  EXPECT_EQ(value.GetName(), "Revenue between 1000 and 2500.5");
  EXPECT_EQ(value.GetSecondBound().GetFloat(), 2500.5);
}

// The first run stores a restriction through OK; the second opens on the same definition and reads
// it back from the controls, including the negative number.
TEST_F(RestrictValue, EditingShowsTheRestrictionsMeasureAndNumbers) {
  CValueSetDefinition value;
  Run(value, R"([Restrict By Value] click Values
select 1180 "greater than or equal"
type 1181 "-5"
select "Using values from the measure:" "Margin %"
ok
)");
  EXPECT_EQ(value.GetName(), "Margin % greater than or equal -5");
  Run(value, R"([Restrict By Value] expect Values "on"
expect 1180 "greater than or equal"
expect 1181 "-5"
expect "Using values from the measure:" "Margin %"
cancel
)");
}

// After the message is answered the script goes on in the restriction dialog, which proves that OK
// with 0 did not close it. The corrected 32767 is then accepted and stored unchanged.
TEST_F(RestrictValue, ACountNotAboveZeroIsToldAndTheDialogStays) {
  CValueSetDefinition value;
  Run(value, R"([Restrict By Value] type 1176 "0"
ok
[Zorvane for Excel] expect 65535 "A value in the range is invalid."
ok
[Restrict By Value] type 1176 "32767"
ok
)");
  EXPECT_EQ(value.GetFirstBound().GetInt32(), 32767);
}

// The spin beside the count steps the count shown, typed or not.
TEST_F(RestrictValue, TheCountsArrowsStepTheCount) {
  CValueSetDefinition value;
  // From the opening 10 one step up gives 11. After 7 is typed one step down gives 6, where a spin
  // counting from its own last position would have given 10.
  Run(value, R"([Restrict By Value] scroll 1177 up
expect 1176 "11"
type 1176 "7"
scroll 1177 down
expect 1176 "6"
ok
)");
  EXPECT_EQ(value.GetFirstBound().GetInt32(), 6);
}

// Two dialogs are nested here: OK in the tree hands the category back to the restriction dialog,
// and the definition changes when that outer dialog is accepted.
TEST_F(RestrictValue, ADimensionSettingIsChosenInItsTreeAndCancelKeepsTheDefinition) {
  CValueSetDefinition value;
  Run(value, R"([Restrict By Value] select "Based on the dimension setting:" "World"
click Edit...
[Modify Dimension Setting] expect "Select a category:" "World"
expand "Select a category:" "World/Europe"
select "Select a category:" "World/Europe/Norway"
ok
[Restrict By Value] expect "Based on the dimension setting:" "Norway"
ok
)");
  EXPECT_EQ(value.GetContextCats()[2], Category("REG", "NO"));
  // A full copy, taken after Norway was stored, to compare with once the second run is over.
  const CValueSetDefinition before(value);
  // The tree is accepted with North America but the outer dialog is cancelled, so the definition
  // must still equal the copy.
  Run(value, R"([Restrict By Value] select "Based on the dimension setting:" "Norway"
click Edit...
[Modify Dimension Setting] expect "Select a category:" "World/Europe/Norway"
select "Select a category:" "World/North America"
ok
[Restrict By Value] cancel
)");
  EXPECT_TRUE(value == before);
}

// The cube holds a region and no measure, so OK is disabled.
TEST(RestrictValueWithoutMeasures, OffersNothingToAccept) {
  nodes_test::TestCube cube("Regions only");
  ZVDS_CATEGORY record{};
  auto* world = new ZVDSCategory("World", &cube, record, "WORLD", "REG");
  TestSettings settings;
  CValueSetDefinition value;
  ui::ScriptDriver driver("[Restrict By Value] ok\n");
  ui::InputSourceScope scope(driver);
  DRestrictValue dialog(&settings, world, &value, nullptr);
  EXPECT_EQ(dialog.DoModal(), ui::IDCANCEL);
  // The refused press is the one failure recorded; the script has no further step, the dialog ends
  // as cancelled, and the definition keeps no restriction.
  EXPECT_THAT(driver.Failures(),
              ElementsAre("line 1: [Restrict By Value] ok: button 1 cannot be pressed"));
  EXPECT_EQ(value.GetRestrictionType(), CSetDefinition::NO_VALUE_RESTRICTION);
}

TEST(DbleToString, WholeNumbersWithinThirtyTwoBitsAsIntegersOthersWithoutTrailingZeros) {
  // A locale whose decimal separator is a comma changes nothing.
  win::LocaleData comma = win::LocaleData::EnglishUnitedStates();
  // The locale data is global to the process, so it is put back at the end. The loop uses EXPECT
  // rather than ASSERT, so a wrong text cannot skip that.
  comma.decimal_separator = ",";
  win::SetLocaleData(comma);
  // 2147483647 is the largest value written as an integer. 3e9 lies beyond it and takes the other
  // path, which strips trailing zeros but leaves the decimal point.
  const std::pair<double, const char*> cases[] = {
      {1000, "1000"},     {-5, "-5"},           {2.5, "2.5"},
      {-0.125, "-0.125"}, {3e9, "3000000000."}, {2147483647, "2147483647"},
  };
  for (const auto& [x, text] : cases) EXPECT_EQ(dialogs::DbleToString(x), text) << x;
  win::SetLocaleData(win::LocaleData::EnglishUnitedStates());
}

class ModifyDimension : public nodes_test::SalesCubeTest {
protected:
  ZVDSCategory* Category(const char* dimension, const char* code) {
    return cube_->GetCategoryNodeFromCode(dimension, code);
  }
  TestSettings settings_;
};

// The root opens with the open folder; a category's folder opens and closes with it, and its
// children are inserted once; a category shows an expand button until then, a leaf none.
TEST_F(ModifyDimension, FoldersFollowTheirItemsAndChildrenAreInsertedOnce) {
  ZVDSCategory* category = Category("REG", "WORLD");
  // Reads the image an item shows while not selected. In the checks below 3 is the open folder, 2
  // the closed one and 6 a leaf.
  auto image = [](ui::HWND window, const char* path) {
    const ui::HWND tree = ui::FindDriverControl(window, "1189");
    int normal = -1, selected = -1;
    ui::CTreeCtrl* control = static_cast<ui::CTreeCtrl*>(ui::CWnd::FromHandle(tree));
    control->GetItemImage(ui::FindTreeItem(tree, path), normal, selected);
    return normal;
  };
  auto count = [](ui::HWND window) {
    return static_cast<ui::CTreeCtrl*>(ui::CWnd::FromHandle(ui::FindDriverControl(window, "1189")))
        ->GetCount();
  };
  // Steps run in order, and the functions between the text steps inspect the live window, so each
  // check sees the tree as the step before left it.
  dialogs_test::Person person({
      "expect \"Select a category:\" \"World\"",
      [&](ui::HWND window) {
        EXPECT_EQ(image(window, "World"), 3);
        EXPECT_EQ(image(window, "World/Europe"), 2);
        // World, Europe and North America; Norway is not counted because Europe has not been
        // expanded yet.
        EXPECT_EQ(count(window), 3u);
        // Its children not yet inserted, a region shows its expand button.
        EXPECT_THAT(ui::DescribeWindow(window), HasSubstr("      >- World\n"
                                                          "         + Europe\n"
                                                          "         + North America\n"));
      },
      "tree 1189 expand \"World/Europe\"",
      [&](ui::HWND window) {
        // Expanding turned Europe's image from 2 to 3 and brought in Norway.
        EXPECT_EQ(image(window, "World/Europe"), 3);
        EXPECT_EQ(image(window, "World/Europe/Norway"), 6);
        EXPECT_THAT(ui::DescribeWindow(window), HasSubstr("         - Europe\n"
                                                          "             Norway\n"));
      },
      "[Modify Dimension Setting] cancel",
  });
  ui::InputSourceScope scope(person);
  // The dialog gets the address of the pointer, through which it could replace the category; after
  // a cancel the pointer must still name World.
  DModifyDimension dialog(&settings_, &category, nullptr);
  EXPECT_EQ(dialog.DoModal(), ui::IDCANCEL);
  EXPECT_TRUE(person.Done());
  EXPECT_EQ(category, Category("REG", "WORLD"));
}

}  // namespace
