// The chooser of a drill-through target when a cell has several: the targets in a tree grouped
// by kind, with the description and properties of the one selected.
#pragma once

#include <array>
#include <vector>

#include "dialogs/help_dialog.h"
#include "ui/controls/image_list.h"
#include "ui/controls/tree_ctrl.h"

class CDrillTarget;

class DDrillThrough : public HelpDialog {
public:
  enum { IDD = 505 };
  // Controls.
  enum { kTargetTree = 1000, kDescription = 1004, kProperties = 1005 };
  // Images of bitmap 502.
  enum { kClosedGroupImage = 0, kOpenGroupImage = 1, kTargetImage = 2 };

  // The targets are not owned.
  DDrillThrough(CSettings* settings, const std::vector<CDrillTarget*>& targets, ui::CWnd* parent);

  ui::BOOL OnInitDialog() override;
  void OnOK() override;

  // The target chosen with OK; null after Cancel or when OK was pressed on a group.
  CDrillTarget* GetSelectedTarget() const { return m_pSelectedTarget; }

private:
  // The groups of the report-writer reports, the desktop reports and the cubes (linked
  // partitions among them), in that order.
  static constexpr std::size_t kGroups = 3;

  void Populate();
  ui::LRESULT OnSelchangedDrillthruTree(ui::NMHDR& header);
  ui::LRESULT OnItemexpandedDrillthruTree(ui::NMHDR& header);

  std::vector<CDrillTarget*> m_Targets;
  std::array<std::vector<CDrillTarget*>, kGroups> m_Groups;
  ui::CTreeCtrl m_Tree;
  ui::CImageList m_Images;
  std::array<ui::HTREEITEM, kGroups> m_GroupItems{};
  ui::HTREEITEM m_FirstGroup = ui::kNoTreeItem;
  CDrillTarget* m_pSelectedTarget = nullptr;
};
