// The Rank dialog: ranks the rows by the values of one column, or the columns by the values of one
// row, and says which ordinals are shown, which value is ordinal 1, how the ranked labels are
// sorted and whether they are ranked again on every update. Opened on a rank label, it edits that
// rank's settings, but not its axis or the label it ranks by.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "dialogs/help_dialog.h"
#include "ui/controls/list_box.h"
#include "ui/controls/spin_button.h"

class CLabelNode;
class CRankDefinition;
class CRankNode;

class DRankOptions : public HelpDialog {
public:
  enum { IDD = 515 };
  enum : int {
    IDC_BY_LABEL = 1094,
    IDC_BY_CATEGORY = 1095,
    IDC_BY_BUTTON = 1096,
    IDC_ROWS = 1092,
    IDC_COLUMNS = 1093,
    IDC_ALL = 1097,
    IDC_TOP = 1098,
    IDC_BOTTOM = 1099,
    IDC_TOTAL = 1100,
    IDC_TOP_COUNT = 1101,
    IDC_LOWEST = 1102,
    IDC_HIGHEST = 1103,
    IDC_BOTTOM_COUNT = 1104,
    IDC_BOTTOM_SPIN = 1111,
    IDC_TOP_SPIN = 1114,
    IDC_SORT = 1115,
    IDC_AUTO_RERANK = 1091,
    IDC_ROW_CATEGORIES = 899,
    IDC_COLUMN_CATEGORIES = 999,
  };

  // The labels are the cell's column and row labels, as label handles. Axis 0 ranks the rows (by
  // the column label), 1 the columns (by the row label). The suppression flags say whether
  // suppressed labels are left out when counting the column axis and the row axis; the subset
  // flags whether those axes hold subsets.
  DRankOptions(CSettings* settings, CRankDefinition* definition, std::int32_t column_label,
               std::int32_t row_label, std::int16_t axis, bool column_suppression,
               bool row_suppression, bool column_subsets, bool row_subsets, ui::CWnd* parent);
  ~DRankOptions() override;

  ui::BOOL OnInitDialog() override;
  void DoDataExchange(ui::CDataExchange* exchange) override;
  void OnOK() override;

  // The label the chosen axis is ranked by, as a label handle; 0 for none.
  std::int32_t GetRankByCategoryPtr();

private:
  // The label the axis is ranked by: the column label for axis 0, else the row label.
  CLabelNode*& RankBy(int axis) { return m_pLabels[axis == 0 ? 0 : 1]; }
  // The rank label the dialog was opened on; null for a new rank.
  CRankNode* EditedRank();
  // The axis's labels that can take an ordinal.
  std::int32_t GetTotalCats(int axis);
  std::string GetCatText(int axis);
  void ShowAxis();
  void OnAxisRadio(int axis);
  void OnOrdinalsRadio(int shown);
  void ValidateTopBottomEntry(int edit);
  void OnByColEditButton();
  void FillListBox(ui::CListBox& list, int axis);
  std::int32_t GetShowOrds();
  // Writes the dialog's settings into the definition; false when there is none to write.
  bool StoreSettings();
  void EnableControl(int id, bool enable);
  void CheckShownOrdinals(int id);
  // Enables the sort order only for a ranked axis of one level without subsets; otherwise it is
  // None.
  void UpdateSortState();

  CRankDefinition* m_pRankDef = nullptr;
  // The column label and the row label.
  std::array<CLabelNode*, 2> m_pLabels{};
  int m_nAxis;
  std::array<bool, 2> m_bSuppression;  // column axis, row axis
  std::array<bool, 2> m_bSubsets;      // column axis, row axis
  int m_nOrdinalOne = 1;
  std::array<std::string, 2> m_strCatText;
  std::array<std::int32_t, 2> m_nTotalCats{-1, -1};
  std::array<std::unique_ptr<ui::CListBox>, 2> m_pCategoryLists;
  ui::CSpinButtonCtrl m_spinTop;
  ui::CSpinButtonCtrl m_spinBottom;
  ui::CComboBox m_cbSort;
};
