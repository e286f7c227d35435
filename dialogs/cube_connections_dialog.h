// The cubes open in one workbook as a tree, each with the worksheets that show its crosstabs:
// whether a cube opens with its workbook, and each worksheet's refresh and formatting
// properties. Changes apply on OK, after the overwrite warning when a worksheet must be redrawn.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/help_dialog.h"
#include "ui/controls/image_list.h"
#include "ui/controls/tree_ctrl.h"

class ZVDSCube;

// One tree item: a cube (sheet index -1) or one of its worksheets, with the flags being edited.
class CConnectionInfo {
public:
  static constexpr std::size_t kFlags = 7;

  bool IsCube() const { return m_nSheetIndex == -1; }

  std::string m_strName;
  std::int32_t m_nCubeIndex = -1;
  std::int32_t m_nSheetIndex = -1;
  // A cube's flag 0: it opens with the workbook. A sheet's flags: its property bits in the
  // order of the dialog's table.
  std::array<bool, kFlags> m_Flags{};
};

class DCubeConnections : public HelpDialog {
public:
  enum { IDD = 506 };
  // Controls.
  enum {
    kCubesGroup = 1018,
    kTree = 1017,
    kAutoOpen = 1027,
    kCubeGroup = 1055,
    kSheetGroup = 1056,
    kGeneralGroup = 1064,
    kRefreshingGroup = 1065,
    kFormattingGroup = 1066,
  };
  // Images of bitmap 510.
  enum { kOpenCubeImage = 1, kSheetImage = 2, kSelectedSheetImage = 3, kClosedCubeImage = 4 };

  // The overwrite warning with its question: IDOK to go on.
  using OverWriteWarning = std::function<std::int32_t(const std::string& question)>;

  // `text` is not used. The sheet named `sheet_name` is selected first. The cubes are not owned.
  DCubeConnections(const std::vector<ZVDSCube*>& cubes, CSettings* settings, std::string text,
                   std::string workbook_name, std::string sheet_name, ui::CWnd* parent,
                   OverWriteWarning overwrite_warning);

  ui::BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

  void CleanUp();
  void EnablePropertyControls(bool sheet_item, bool cube_open);

private:
  void AddCubeItems(std::size_t cube_index, ui::HTREEITEM& remembered);
  ui::LRESULT OnSelchangedTreeConnections(ui::NMHDR& header);
  void OnCheck(std::size_t flag, bool cube_check);
  // The record of a tree item; null for none.
  CConnectionInfo* ItemAt(ui::HTREEITEM tree_item) const;
  void ShowFlags(ui::HTREEITEM tree_item);
  void EnableControls(const std::vector<int>& ids, bool enable);
  bool IsSheetChanged(const CConnectionInfo& item) const;
  void Apply(const CConnectionInfo& item);

  std::vector<ZVDSCube*> m_Cubes;
  std::string m_strWorkbookName;
  std::string m_strSheetName;
  OverWriteWarning m_OverWriteWarning;
  std::vector<std::unique_ptr<CConnectionInfo>> m_Items;
  ui::CTreeCtrl m_Tree;
  ui::CImageList m_Images;
};
