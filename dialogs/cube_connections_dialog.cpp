/*
 * Shows the cubes as a tree with their sheets below them and lets the user edit the flags of each.
 * The edits go into records, one per tree item, which the tree reaches through its item data; the
 * cubes and sheets stay untouched until OK. Selecting an item loads its record into the check
 * boxes, and a click on a box stores back into the selected item's record. OK asks once if a sheet
 * would be redrawn, then writes the records back, while Cancel drops them. Either way the tree is
 * emptied before the records are freed.
 */
#include "dialogs/cube_connections_dialog.h"

#include <algorithm>

#include "dialogs/dialogs_module.h"
#include "nodes/cube/zvds_cube.h"
#include "nodes/sheet/sheet_manager.h"

namespace {

constexpr const char* kCubesOpenIn = "Cubes open in ";
constexpr int kCubeBitmap = 510;
constexpr ui::COLORREF kWhite = 0xFFFFFF;

// A sheet item's flags: the check box that shows each and the property bit it stands for.
struct SheetFlag {
  int check;
  CSheetManager::PROPERTY bit;
};
// The position in this table is also the slot in a record's m_Flags, so filling, showing, storing
// and applying must all go through the same order. The automatic update has to stay first, because
// IsSheetChanged skips slot 0.
constexpr std::array<SheetFlag, CConnectionInfo::kFlags> kSheetFlags = {{
    {1083, CSheetManager::kAutoUpdate},
    {1045, CSheetManager::kFormatMeasures},
    {1085, CSheetManager::kIndent},
    {1046, CSheetManager::kFormatBorders},
    {1057, CSheetManager::kQueriesProperty},
    {1063, CSheetManager::kBoldDrillUp},
    {1062, CSheetManager::kDisplayContext},
}};

// The bits whose change redraws the worksheet: all but the refresh on opening.
constexpr std::uint32_t kRedrawnBits = 0x3F0;

std::vector<int> SheetChecks() {
  std::vector<int> ids;
  for (const SheetFlag& flag : kSheetFlags) ids.push_back(flag.check);
  return ids;
}

}  // namespace

DCubeConnections::DCubeConnections(const std::vector<ZVDSCube*>& cubes, CSettings* settings,
                                   std::string /*text*/, std::string workbook_name,
                                   std::string sheet_name, ui::CWnd* parent,
                                   OverWriteWarning overwrite_warning)
    : HelpDialog(settings, IDD, parent),
      m_Cubes(cubes),
      m_strWorkbookName(std::move(workbook_name)),
      m_strSheetName(std::move(sheet_name)),
      m_OverWriteWarning(std::move(overwrite_warning)) {
  MapNotify(ui::TVN_SELCHANGED, kTree,
            [this](ui::NMHDR& header) { return OnSelchangedTreeConnections(header); });
  // A cube's single flag lives in slot 0 of its own record, hence the index 0 here.
  MapControl(ui::BN_CLICKED, kAutoOpen, [this] { OnCheck(0, true); });
  for (std::size_t flag = 0; flag < kSheetFlags.size(); ++flag)
    MapControl(ui::BN_CLICKED, kSheetFlags[flag].check, [this, flag] { OnCheck(flag, false); });
}

ui::BOOL DCubeConnections::OnInitDialog() {
  HelpDialog::OnInitDialog();
  m_Images.Create(kCubeBitmap, 16, 1, kWhite);
  m_Tree.SubclassDlgItem(kTree, this);
  m_Tree.SetImageList(&m_Images, ui::TVSIL_NORMAL);
  SetDlgItemText(kCubesGroup, kCubesOpenIn + m_strWorkbookName);
  if (m_Cubes.empty()) {
    // With the second argument false both groups of controls go off, whatever the first one says.
    EnablePropertyControls(true, false);
    EnableControls({kTree, ui::IDOK}, false);
    return ui::TRUE;
  }
  ui::HTREEITEM remembered = ui::kNoTreeItem;
  for (std::size_t cube = 0; cube < m_Cubes.size(); ++cube) AddCubeItems(cube, remembered);
  for (ui::HTREEITEM item = m_Tree.GetRootItem(); item != ui::kNoTreeItem;
       item = m_Tree.GetNextSiblingItem(item))
    m_Tree.Expand(item, ui::TVE_EXPAND);
  // Until an item is selected there is nothing the property controls could edit.
  ShowFlags(ui::kNoTreeItem);
  EnableControls(SheetChecks(), false);
  EnableControls(
      {kAutoOpen, kCubeGroup, kSheetGroup, kGeneralGroup, kRefreshingGroup, kFormattingGroup},
      false);
  // Comes last because the selection's notification enables the controls that fit the sheet, which
  // the disabling above would otherwise undo.
  if (remembered != ui::kNoTreeItem) m_Tree.SelectItem(remembered);
  return ui::TRUE;
}

void DCubeConnections::AddCubeItems(std::size_t cube_index, ui::HTREEITEM& remembered) {
  ZVDSCube& cube = *m_Cubes[cube_index];
  // Each record is allocated on its own, so the pointer kept in the tree stays valid while m_Items
  // grows.
  CConnectionInfo* cube_item = m_Items.emplace_back(std::make_unique<CConnectionInfo>()).get();
  cube_item->m_strName = cube.GetTitle();
  cube_item->m_nCubeIndex = static_cast<std::int32_t>(cube_index);
  cube_item->m_Flags[0] = cube.GetAutoLoad();
  const int image = cube.IsOpen() ? kOpenCubeImage : kClosedCubeImage;
  const ui::HTREEITEM parent = m_Tree.InsertItem(cube_item->m_strName, image, image);
  m_Tree.SetItemData(parent, reinterpret_cast<std::uintptr_t>(cube_item));

  const std::int32_t sheets = cube.GetNumSheets();
  for (std::int32_t index = 0; index < sheets; ++index) {
    CSheetManager* sheet = cube.GetSheetAtIndex(index);
    CConnectionInfo* item = m_Items.emplace_back(std::make_unique<CConnectionInfo>()).get();
    item->m_strName = sheet->GetTitle();
    item->m_nCubeIndex = cube_item->m_nCubeIndex;
    item->m_nSheetIndex = index;
    for (std::size_t flag = 0; flag < kSheetFlags.size(); ++flag)
      item->m_Flags[flag] = sheet->GetProperty(kSheetFlags[flag].bit);
    const ui::HTREEITEM child =
        m_Tree.InsertItem(item->m_strName, kSheetImage, kSelectedSheetImage, parent);
    m_Tree.SetItemData(child, reinterpret_cast<std::uintptr_t>(item));
    // The first match wins across the cubes, since remembered is carried from one call to the
    // next: if two cubes each have a sheet of this title, the one in the earlier cube is selected.
    if (remembered == ui::kNoTreeItem && item->m_strName == m_strSheetName) remembered = child;
  }
}

// The pointer is good only until CleanUp frees the records.
CConnectionInfo* DCubeConnections::ItemAt(ui::HTREEITEM tree_item) const {
  if (tree_item == ui::kNoTreeItem) return nullptr;
  return reinterpret_cast<CConnectionInfo*>(m_Tree.GetItemData(tree_item));
}

ui::LRESULT DCubeConnections::OnSelchangedTreeConnections(ui::NMHDR& header) {
  // For TVN_SELCHANGED the header is the first member of an NMTREEVIEW, which makes the cast
  // valid; itemNew is the item just selected.
  const ui::HTREEITEM selected = reinterpret_cast<const ui::NMTREEVIEW&>(header).itemNew.hItem;
  ShowFlags(selected);
  if (const CConnectionInfo* item = ItemAt(selected))
    EnablePropertyControls(!item->IsCube(),
                           m_Cubes[static_cast<std::size_t>(item->m_nCubeIndex)]->IsOpen());
  return 0;
}

// The checks of the item: a cube's own flag, or a sheet's flags beside its cube's; all cleared
// for no item.
void DCubeConnections::ShowFlags(ui::HTREEITEM tree_item) {
  const CConnectionInfo* item = ItemAt(tree_item);
  const bool sheet = item && !item->IsCube();
  for (std::size_t flag = 0; flag < kSheetFlags.size(); ++flag)
    CheckDlgButton(kSheetFlags[flag].check, sheet && item->m_Flags[flag]);
  // Slot 0 means automatic loading in a cube's record but automatic update in a sheet's, so for a
  // sheet the cube's box must be read from the parent item's record.
  const CConnectionInfo* cube = sheet ? ItemAt(m_Tree.GetParentItem(tree_item)) : item;
  CheckDlgButton(kAutoOpen, cube && cube->m_Flags[0]);
}

// At most one of the two groups is on: a sheet of an open cube gets the sheet controls, an open
// cube its own box, and anything under a closed cube neither.
void DCubeConnections::EnablePropertyControls(bool sheet_item, bool cube_open) {
  EnableControls({kAutoOpen, kCubeGroup}, cube_open && !sheet_item);
  std::vector<int> sheet_controls = SheetChecks();
  sheet_controls.insert(sheet_controls.end(),
                        {kSheetGroup, kRefreshingGroup, kGeneralGroup, kFormattingGroup});
  EnableControls(sheet_controls, cube_open && sheet_item);
  EnableControls({kCubesGroup}, cube_open);
}

void DCubeConnections::EnableControls(const std::vector<int>& ids, bool enable) {
  for (int id : ids)
    if (ui::CWnd* control = GetDlgItem(id)) control->EnableWindow(enable);
}

void DCubeConnections::OnCheck(std::size_t flag, bool cube_check) {
  CConnectionInfo* item = ItemAt(m_Tree.GetSelectedItem());
  // A check stores only into the kind of item it belongs to, and only into a selected one.
  if (!item || item->IsCube() != cube_check) return;
  const int id = cube_check ? kAutoOpen : kSheetFlags[flag].check;
  item->m_Flags[flag] = IsDlgButtonChecked(id) == ui::BST_CHECKED;
}

// Compares the edited record with the sheet's present properties, so it tells the truth only
// before Apply. Slot 0 is passed over: switching just the automatic update redraws nothing and
// must not raise the overwrite question.
bool DCubeConnections::IsSheetChanged(const CConnectionInfo& item) const {
  if (item.IsCube()) return false;
  const CSheetManager* sheet =
      m_Cubes[static_cast<std::size_t>(item.m_nCubeIndex)]->GetSheetAtIndex(item.m_nSheetIndex);
  for (std::size_t flag = 1; flag < kSheetFlags.size(); ++flag)
    if (item.m_Flags[flag] != sheet->GetProperty(kSheetFlags[flag].bit)) return true;
  return false;
}

void DCubeConnections::Apply(const CConnectionInfo& item) {
  ZVDSCube* cube = m_Cubes[static_cast<std::size_t>(item.m_nCubeIndex)];
  if (item.IsCube()) {
    cube->SetAutoLoad(item.m_Flags[0]);
    return;
  }
  CSheetManager* sheet = cube->GetSheetAtIndex(item.m_nSheetIndex);
  // The properties are taken before and after all flags are set, so that several changes cost one
  // redraw. For example, 0x010 turning into 0x030 differs in 0x020, which lies in the mask and
  // redraws; a difference of 0x400 alone does not.
  const auto before = static_cast<std::uint32_t>(sheet->GetProperties());
  for (std::size_t flag = 0; flag < kSheetFlags.size(); ++flag)
    sheet->SetProperty(kSheetFlags[flag].bit, item.m_Flags[flag]);
  const auto after = static_cast<std::uint32_t>(sheet->GetProperties());
  if ((before ^ after) & kRedrawnBits) sheet->UpDate(cube, nullptr, false);
}

void DCubeConnections::OnOK() {
  const bool redraws =
      std::ranges::any_of(m_Items, [this](const auto& item) { return IsSheetChanged(*item); });
  // Asked once for all sheets and before anything is written, so a refusal leaves the dialog open
  // with the edits still in the records.
  if (redraws && m_OverWriteWarning(DlgsString(IDS_OVERWRITE_QUESTION)) != ui::IDOK) return;
  for (const auto& item : m_Items) Apply(*item);
  CleanUp();
  EndDialog(ui::IDOK);
}

// Nothing needs to be undone, as the edits exist only in the records freed here.
void DCubeConnections::OnCancel() {
  CleanUp();
  HelpDialog::OnCancel();
}

void DCubeConnections::CleanUp() {
  // The tree's items point at the records: it forgets them first.
  m_Tree.DeleteAllItems();
  m_Items.clear();
}
