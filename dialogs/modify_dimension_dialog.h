// Modify Dimension Setting: picks one category of a dimension from a tree whose children are
// read from the cube only when their parent is first expanded.
#pragma once

#include "dialogs/help_dialog.h"
#include "ui/controls/image_list.h"
#include "ui/controls/tree_ctrl.h"

class ZVDSCategory;

class DModifyDimension : public HelpDialog {
public:
  static constexpr int IDD = 524;
  static constexpr int IDC_TREE = 1189;

  // `category` must be a category of the cube; it is replaced by the chosen one on OK.
  DModifyDimension(CSettings* settings, ZVDSCategory** category, ui::CWnd* parent);

  ui::BOOL OnInitDialog() override;
  void OnOK() override;

protected:
  void DoDataExchange(ui::CDataExchange* exchange) override;

private:
  void InitTree();
  ui::HTREEITEM InsertNode(ZVDSCategory* category, ui::HTREEITEM parent);
  ui::LRESULT OnItemexpandingTree(ui::NMHDR& header);
  void SelectInTree(ZVDSCategory* category);
  ZVDSCategory* ItemCategory(ui::HTREEITEM item) const;

  ui::CTreeCtrl m_Tree;
  ZVDSCategory** m_ppCategory;
  ui::CImageList m_Images;
};
