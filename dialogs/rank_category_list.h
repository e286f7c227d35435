// The chooser of another rank-by category: shows the rank dialog's list of an axis's categories
// in a list of its own and, on OK, gives the choice back to that list.
#pragma once

#include "ui/controls/list_box.h"
#include "ui/dialog.h"

class DRankCategoryList : public ui::CDialog {
public:
  enum { IDD = 516 };
  enum : int { IDC_PROMPT = 1119, IDC_CATEGORIES = 1120 };

  // Axis 1 chooses a row, any other a column.
  DRankCategoryList(ui::CListBox* list, int axis);
  explicit DRankCategoryList(ui::CWnd* parent);

  ui::BOOL OnInitDialog() override;
  void OnOK() override;

private:
  ui::CListBox* m_pList = nullptr;
  int m_nAxis = 0;
  // The list's selection when the chooser opened.
  int m_nSelection = -1;
  ui::CListBox m_lbCategories;
};
