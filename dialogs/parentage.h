// The Parentage Subset dialog: a subset of one category's next level of children, its next two
// levels, or its lowest-level children. Given a new definition it saves any number of subsets into
// the sheet; given an existing subset it edits the choice.
#pragma once

#include <cstdint>
#include <vector>

#include "dialogs/help_dialog.h"

class CSetDefinition;
class CSheetManager;
class ZVDSCategory;

class DParentage : public HelpDialog {
public:
  enum { IDD = 518 };
  enum : int {
    IDC_CATEGORY = 1122,
    IDC_NEXT_LEVEL = 1125,
    IDC_NEXT_TWO_LEVELS = 1126,
    IDC_LOWEST_LEVEL = 1127,
    IDC_CLOSE = 1128,
    IDC_SAVE_SUBSET = 1129,
  };
  // The entries of the radio group, in order.
  enum CHOICE : int { kNextLevel = 0, kNextTwoLevels = 1, kLowestLevel = 2 };

  DParentage(CSettings* settings, CSheetManager* sheet, CSetDefinition* definition,
             ui::CWnd* parent);

  ui::BOOL OnInitDialog() override;
  void DoDataExchange(ui::CDataExchange* exchange) override;
  void OnOK() override;

  // The button the radio buttons enable.
  void SetBtnID(std::int32_t id) { m_nBtnID = id; }
  std::int32_t GetBtnID() const { return m_nBtnID; }

private:
  bool Creates() const { return m_nBtnID == IDC_SAVE_SUBSET; }
  void OnParentageRadio();
  void OnParentageSave();
  // The definition from the choice: its kind, levels and alias.
  void BuildDefinition();
  void EnableControl(int id, bool enable);

  int m_nChoice = -1;
  CSheetManager* m_pSheet;
  ZVDSCategory* m_pFirstChild = nullptr;
  ZVDSCategory* m_pFirstGrandChild = nullptr;
  CSetDefinition* m_pDefinition;
  std::int32_t m_nBtnID;
};
