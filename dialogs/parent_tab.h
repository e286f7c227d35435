// The "Parent" page of the advanced subset dialog: a tree of the categories above the subset's
// lowest level, under one drill-down path, in which parent categories are included or excluded.
#pragma once

#include <vector>

#include "dialogs/advanced_page.h"
#include "ui/controls/image_list.h"
#include "ui/controls/list_box.h"
#include "ui/controls/tree_ctrl.h"

class CAdvSetDefinition;
class ZVDSCategory;

class DParentTab : public DAdvancedPage {
public:
  static constexpr int IDD = 520;

  DParentTab(DAdvanced* owner, CSettings* settings);

  // The drill-down paths from the drill root to the lowest level, and the tree of the selected
  // path; false when the cube does not answer the paths (the page keeps what it showed).
  bool FillParentTab(ZVDSCategory* drill_root, ZVDSCategory* lowest_level);
  // Marks the tree's items from the definition's include and exclude categories.
  void UpdateSelNodes(const CAdvSetDefinition& definition);
  void SetEnabled(bool on) override;

protected:
  void DoDataExchange(ui::CDataExchange* exchange) override;

private:
  void InitTree();
  // The children of the category the tree offers: none when they lie on the lowest level.
  std::vector<ZVDSCategory*> ChildrenAboveLowest(ZVDSCategory* category) const;
  ui::HTREEITEM InsertNode(ZVDSCategory* category, ui::HTREEITEM parent);
  ui::LRESULT OnItemexpandingCategoryRestrict(ui::NMHDR& header);
  ui::LRESULT OnSelchangedTree();
  // Include and Exclude as the marked items allow, Reset when the selected item is marked.
  void EnableMarkButtons();
  void OnSelchangePath();
  void OnTabBtnMark(bool include);
  void OnTabBtnReset();
  void EnsureUniqueSelection(ui::HTREEITEM item);
  bool HasAncestor(ui::HTREEITEM item, ui::HTREEITEM ancestor) const;
  void MarkItems(ui::HTREEITEM item, const CAdvSetDefinition& definition);
  int ItemImage(ui::HTREEITEM item) const;
  void SetImage(ui::HTREEITEM item, int image);
  ZVDSCategory* ItemCategory(ui::HTREEITEM item) const;
  void NotifyCategory(int operation, ui::HTREEITEM item);

  ui::CComboBox m_PathCombo;
  ui::CTreeCtrl m_Tree;
  ZVDSCategory* m_pLowestLevel = nullptr;
  ui::CImageList m_Images;
  std::vector<ui::HTREEITEM> m_Marked;
};
