/*
 * Fills the two combo boxes of the search page and reads them back as a search flag and a list of
 * dimension roots. OnInitDialog has to run first: it attaches the boxes and stores a pointer with
 * each dimension entry, which GetDims later interprets by the entry's position. The cube is asked
 * of the owner on each use and not kept here.
 */
#include "dialogs/cube_tab.h"

#include "dialogs/dialogs_module.h"
#include "dialogs/find_in_cube.h"
#include "nodes/cube/zvds_category.h"
#include "nodes/cube/zvds_cube.h"
#include "nodes/sets/query_byte_array.h"

namespace {

// Empty for a null cube, so a page without an owner still opens, with just the "All dimensions"
// entry.
std::vector<ZVDSCategory*> DimensionRoots(ZVDSCube* cube) {
  std::vector<ZVDSCategory*> roots;
  if (!cube) return roots;
  NodeArray children;
  cube->CountChildren(BaseTypeNode::kCategory, &children);
  for (BaseTypeNode* child : children)
    if (auto* root = dynamic_cast<ZVDSCategory*>(child)) roots.push_back(root);
  return roots;
}

}  // namespace

DCubeTab::DCubeTab(CSettings* settings, ZVDSCategory* dimension, bool choice_enabled,
                   DFindInCube* owner)
    : HelpDialog(settings, IDD, owner),
      m_pDimension(dimension),
      m_bChoiceEnabled(choice_enabled),
      m_pOwner(owner) {}

ZVDSCube* DCubeTab::Cube() const { return m_pOwner ? m_pOwner->GetCube() : nullptr; }

ui::BOOL DCubeTab::OnInitDialog() {
  HelpDialog::OnInitDialog();
  m_cbNames.SubclassDlgItem(IDC_NAMES, this);
  m_cbNames.ResetContent();
  m_cbNames.AddString(DlgsString(IDS_LONG_NAME));
  m_cbNames.AddString(DlgsString(IDS_SHORT_NAME));
  m_cbNames.SetCurSel(0);

  m_cbDimensions.SubclassDlgItem(IDC_DIMENSIONS, this);
  m_cbDimensions.ResetContent();
  const int all = m_cbDimensions.AddString(DlgsString(IDS_ALL_DIMENSIONS));
  // Entry 0 carries the cube, not a category; GetDims tests the position before it casts.
  m_cbDimensions.SetItemData(all, reinterpret_cast<std::uintptr_t>(Cube()));
  int selected = 0;
  for (ZVDSCategory* root : DimensionRoots(Cube())) {
    if (root->IsMeasure(false)) continue;
    const int index = m_cbDimensions.AddString(root->GetTitle());
    m_cbDimensions.SetItemData(index, reinterpret_cast<std::uintptr_t>(root));
    // Matched by dimension ID, so m_pDimension need not be the root object itself. Without a
    // match, entry 0 stays selected.
    if (m_pDimension && root->GetDimensionID() == m_pDimension->GetDimensionID()) selected = index;
  }
  m_cbDimensions.SetCurSel(selected);
  if (!m_bChoiceEnabled) m_cbDimensions.EnableWindow(false);
  return ui::TRUE;
}

void DCubeTab::GetFlags(std::uint32_t* flags) {
  if (!flags) return;
  if (m_cbNames.GetCurSel() == 0)
    *flags |= find_flag::kLongNames;
  else
    *flags &= ~find_flag::kLongNames;
}

void DCubeTab::GetDims(std::vector<ZVDSCategory*>& dimensions) {
  const int selected = m_cbDimensions.GetCurSel();
  // With nothing selected the index is negative and the caller's list stays as it was.
  if (selected < 0) return;
  const std::uintptr_t data = m_cbDimensions.GetItemData(selected);
  if (selected == 0) {
    for (ZVDSCategory* root : DimensionRoots(Cube())) dimensions.push_back(root);
    return;
  }
  dimensions.push_back(reinterpret_cast<ZVDSCategory*>(data));
}
