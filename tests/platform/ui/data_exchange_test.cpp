/*
 * Opens modal dialogs under scripted input and checks that member values appear in the controls
 * and come back on OK only when they pass. DoDataExchange serves both directions, with the
 * CDataExchange object deciding which way values go. The InputSourceScope must be in place before
 * DoModal, which does not return until the script has closed the dialog. Script sections name the
 * window they act on, so the error boxes are answered there too.
 */
#include "ui/data_exchange.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ui/controls/list_box.h"
#include "ui/dialog.h"
#include "ui/resources.h"
#include "ui/script_driver.h"

namespace ui {
namespace {

using ::testing::IsEmpty;

constexpr int kTemplate = 9600;

// Count (1 to 9999999), a check box, a group of two radio buttons and an order combo.
class Options : public CDialog {
public:
  Options() : CDialog(kTemplate) {
    // WS_GROUP on 1092 starts the radio group and the same style on the combo ends it, so 1092 has
    // index 0 and 1093 index 1.
    AddDialogTemplate(
        {kTemplate,
         "DOptions",
         "Options",
         WS_CAPTION,
         0,
         {0, 0, 200, 100},
         {{"Edit", 1101, "", WS_VISIBLE | WS_TABSTOP, {5, 5, 60, 17}},
          {"Button", 1091, "&All", WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, {5, 20, 60, 30}},
          {"Button", 1092, "&Top", WS_VISIBLE | WS_GROUP | BS_AUTORADIOBUTTON, {5, 35, 60, 45}},
          {"Button", 1093, "&Bottom", WS_VISIBLE | BS_AUTORADIOBUTTON, {5, 50, 60, 60}},
          {"ComboBox", 1115, "", WS_VISIBLE | WS_GROUP | WS_TABSTOP, {70, 5, 150, 60}},
          {"Button", IDOK, "OK", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, {5, 80, 55, 94}}}});
  }

  // The combo is filled before the base call because that call loads the members into the
  // controls, and index 0 needs an item to select.
  BOOL OnInitDialog() override {
    order_.SubclassDlgItem(1115, this);
    order_.AddString("Ascending");
    order_.AddString("Descending");
    return CDialog::OnInitDialog();
  }

  void DoDataExchange(CDataExchange* exchange) override {
    DDX_Text(exchange, 1101, count);
    // The range check directly follows the transfer of the value it checks: "3x" already fails as
    // text, while "0" converts and fails here.
    DDV_MinMaxInt(exchange, count, 1, 9999999);
    DDX_Check(exchange, 1091, all);
    DDX_Radio(exchange, 1092, end);
    DDX_CBIndex(exchange, 1115, order);
  }

  std::int32_t count = 8;
  int all = BST_CHECKED;
  int end = 1;
  int order = 0;

private:
  CComboBox order_;
};

TEST(DataExchange, LoadsOnOpenAndSavesOnOkOnceEveryValuePasses) {
  ScriptDriver driver(R"([Options] expect 1101 "8"
expect 1091 "on"
expect Bottom "on"
expect 1115 "Ascending"
type 1101 "3x"
ok
[Zorvane for Excel] expect 65535 "Please enter an integer."
ok
type 1101 "0"
key Enter
[Zorvane for Excel] expect 65535 "Please enter an integer between 1 and 9999999."
ok
type 1101 " 30 "
check All off
click Top
select 1115 "Descending"
ok
)");
  // The script finds the error boxes by this name, so it is set before the dialog runs.
  win::SetApplicationName("Zorvane for Excel");
  InputSourceScope scope(driver);
  Options dialog;
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_THAT(driver.Failures(), IsEmpty());
  EXPECT_EQ(dialog.count, 30);
  EXPECT_EQ(dialog.all, BST_UNCHECKED);
  EXPECT_EQ(dialog.end, 0);
  EXPECT_EQ(dialog.order, 1);
}

TEST(DataExchange, NumbersWithAFractionReadInTheCLocale) {
  constexpr int kNumber = 9601;
  AddDialogTemplate({kNumber,
                     "DNumber",
                     "Number",
                     WS_CAPTION,
                     0,
                     {0, 0, 100, 40},
                     {{"Edit", 1181, "", WS_VISIBLE | WS_TABSTOP, {5, 5, 60, 17}}}});
  struct Number : CDialog {
    Number() : CDialog(kNumber) {}
    void DoDataExchange(CDataExchange* exchange) override { DDX_Text(exchange, 1181, value); }
    double value = 1000.0;
  };
  // The value 1000.0 is shown without a fraction. A decimal comma is refused, while blanks and a
  // plus sign around 2.5 are accepted.
  ScriptDriver driver(R"([Number] expect 1181 "1000"
type 1181 "2,5"
ok
[Zorvane for Excel] expect 65535 "Please enter a number."
ok
type 1181 " +2.5 "
ok
)");
  win::SetApplicationName("Zorvane for Excel");
  InputSourceScope scope(driver);
  Number dialog;
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_THAT(driver.Failures(), IsEmpty());
  EXPECT_EQ(dialog.value, 2.5);
}

}  // namespace
}  // namespace ui
