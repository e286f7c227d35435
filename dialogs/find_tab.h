// The "Find" page of the advanced subset dialog: the sheet's find subsets that search the
// subset's dimension, checked when the subset uses them.
#pragma once

#include <vector>

#include "dialogs/advanced_page.h"
#include "ui/controls/list_box.h"

class CAdvSetDefinition;

class DFindTab : public DAdvancedPage {
public:
  static constexpr int IDD = 521;

  DFindTab(DAdvanced* owner, CSettings* settings);

  ui::BOOL OnInitDialog() override;
  void FillFindTab(CAdvSetDefinition* definition);
  void SetEnabled(bool on) override;

protected:
  void DoDataExchange(ui::CDataExchange* exchange) override;

private:
  void OnChkchangeFindDef();
  void OnFindBtnEdit();
  void UpdateButtons();

  ui::CCheckListBox m_FindList;
  // The check of each entry as last filled or told to the dialog: a check change is found by
  // the entry that differs.
  std::vector<int> m_Checks;
};
