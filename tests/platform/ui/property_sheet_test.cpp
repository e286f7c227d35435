#include "ui/property_sheet.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ui/driver_step.h"
#include "ui/resources.h"
#include "ui/script_driver.h"
#include "ui/window_api.h"
#include "ui/window_text.h"
#include "win/module_state.h"

namespace ui {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Two pages that both use id 1091; the second will not be left with its edit empty.
class Page : public CPropertyPage {
public:
  Page(int id, const char* caption, bool needs_text) : CPropertyPage(id), needs_text_(needs_text) {
    AddDialogTemplate(
        {id,
         "",
         caption,
         0,
         0,
         {0, 0, 150, 80},
         {{"Button", 1091, "&Shared", WS_VISIBLE | BS_AUTOCHECKBOX | WS_TABSTOP, {5, 5, 80, 15}},
          {"Edit", 1101, "", WS_VISIBLE | WS_TABSTOP, {5, 20, 80, 32}}}});
  }
  BOOL OnInitDialog() override {
    ++inits;
    return CPropertyPage::OnInitDialog();
  }
  BOOL OnKillActive() override { return !needs_text_ || !GetDlgItemText(1101).empty(); }
  void OnOK() override {
    applied_check = IsDlgButtonChecked(1091);
    ++oks;
  }
  void OnCancel() override { ++cancels; }

  int inits = 0, oks = 0, cancels = 0, applied_check = -1;

private:
  bool needs_text_;
};

struct Sheet {
  Page first{9401, "&First", false};
  Page second{9402, "Se&cond", true};
  Page third{9403, "Third", false};
  CPropertySheet sheet{"Options"};
  Sheet() {
    sheet.AddPage(&first);
    sheet.AddPage(&second);
    sheet.AddPage(&third);
  }
};

TEST(PropertySheet, PagesAreMadeOnFirstViewValidatedOnLeavingAndAppliedOnOk) {
  Sheet s;
  ScriptDriver driver(R"([Options] check 1091 on
page Second
check Second:1091 on
expect First:1091 "on"
expect Second:1101 ""
page Third
)");
  InputSourceScope scope(driver);
  testing::internal::CaptureStderr();
  EXPECT_EQ(s.sheet.DoModal(), IDCANCEL);  // the script stops where the page is kept
  testing::internal::GetCapturedStderr();
  EXPECT_THAT(driver.Failures(), ElementsAre("line 6: page Third: the page was not left"));
  EXPECT_EQ(s.first.inits, 1);
  EXPECT_EQ(s.second.inits, 1);
  EXPECT_EQ(s.third.inits, 0);  // never shown, never made
  EXPECT_EQ(s.first.cancels + s.second.cancels + s.third.cancels, 2);
  EXPECT_EQ(s.first.m_hWnd, kNoWindow);

  Sheet again;
  ScriptDriver ok(R"(page Second
type 1101 "x"
check 1091 on
ok
)");
  InputSourceScope ok_scope(ok);
  EXPECT_EQ(again.sheet.DoModal(), IDOK);
  EXPECT_THAT(ok.Failures(), IsEmpty());
  EXPECT_EQ(again.first.applied_check, BST_UNCHECKED);
  EXPECT_EQ(again.second.applied_check, BST_CHECKED);
  EXPECT_EQ(again.third.oks, 0);
}

TEST(PropertySheet, ShownAsTextWithItsPagesAndButtons) {
  Sheet s;
  s.sheet.m_psh.dwFlags |= PSH_HASHELP;
  struct Show : InputSource {
    bool Step(const ModalRun& run) override {
      text = DescribeWindow(run.window);
      return false;
    }
    std::string text;
  } show;
  InputSourceScope scope(show);
  testing::internal::CaptureStderr();
  s.sheet.DoModal();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "[Options] -> Cancel\n");
  EXPECT_EQ(show.text,
            "[Options]\n"
            "  12320 pages: >&First | Se&cond | Third\n"
            "  1091 [ ] &Shared\n"
            "  1101 edit \"\"\n"
            "  1 <OK> (default)\n"
            "  2 <Cancel>\n"
            "  12321 <&Apply> (disabled)\n"
            "  9 <Help>\n");
}

// Tab runs from the tabs through the controls of the page shown to the sheet's buttons that take
// the focus, and round again; another page's controls take their place once it is shown.
TEST(PropertySheet, TabRunsThroughThePageShownAndTheSheetsButtons) {
  Sheet s;
  s.sheet.m_psh.dwFlags |= PSH_HASHELP;
  struct Tabs : InputSource {
    bool Step(const ModalRun& run) override {
      for (const char* page : {"First", "Third"}) {
        RunDriverStep(run.window, {"page", page});
        for (int i = 0; i < 6; ++i) {
          RunDriverStep(run.window, {"tab"});
          focus.push_back(GetDlgCtrlID(GetFocus()));
        }
      }
      return false;
    }
    std::vector<int> focus;
  } tabs;
  InputSourceScope scope(tabs);
  testing::internal::CaptureStderr();
  s.sheet.DoModal();
  testing::internal::GetCapturedStderr();
  // Apply, disabled, is passed over.
  const std::vector<int> round = {AFX_IDC_TAB_CONTROL, 1091, 1101, IDOK, IDCANCEL, IDHELP};
  std::vector<int> twice = round;
  twice.insert(twice.end(), round.begin(), round.end());
  EXPECT_EQ(tabs.focus, twice);
}

// A wizard's page that tells when it is shown and answers Next as it is set to.
class WizardPage : public Page {
public:
  WizardPage(int id, const char* caption, bool needs_text, std::vector<int>& shown,
             LRESULT next = 0)
      : Page(id, caption, needs_text), id_(id), shown_(shown), next_(next) {}
  BOOL OnSetActive() override {
    shown_.push_back(id_);
    if (id_ == 9403) GetParent()->GetDlgItem(ID_WIZFINISH)->ShowWindow(SW_SHOW);
    return TRUE;
  }
  LRESULT OnWizardNext() override { return next_; }

private:
  int id_;
  std::vector<int>& shown_;
  LRESULT next_;
};

// Back and Next go to the page before and after the one shown, or where it says; a page that
// will not be left keeps the wizard there; Finish ends it. The caption comes from the string of
// its id.
TEST(PropertySheet, AWizardGoesFromPageToPageAsThePagesLetIt) {
  static constexpr win::StringResource kStrings[] = {{9410, "Rank Wizard"}};
  const win::ModuleState program("Wizard", kStrings, win::ModuleRole::Program);
  std::vector<int> shown;
  WizardPage first(9401, "&First", false, shown, 9403);
  WizardPage second(9402, "Se&cond", true, shown);
  WizardPage third(9403, "Third", false, shown);
  CPropertySheet sheet(9410u);
  sheet.SetWizardMode();
  for (CPropertyPage* page : {&first, &second, &third}) sheet.AddPage(page);
  ScriptDriver driver(R"([Rank Wizard] click 12323
click 12324
click 12323
click 12324
type 1101 "x"
click 12324
click 12325
)");
  InputSourceScope scope(driver);
  EXPECT_EQ(sheet.DoModal(), ID_WIZFINISH);
  EXPECT_THAT(driver.Failures(), IsEmpty());
  EXPECT_THAT(shown, ElementsAre(9401, 9403, 9402, 9403));
  EXPECT_EQ(first.oks + second.oks + third.oks, 0);
}

}  // namespace
}  // namespace ui
