/*
 * Shows drill targets in a tree under group headings and keeps the one chosen on OK. Populate
 * sorts the targets into groups and stores each target's pointer as the data of its tree item. The
 * selection handler and OnOK read that pointer back, and a null one marks a heading. The targets
 * belong to the caller and must outlive the dialog.
 */
#include "dialogs/drill_through_dialog.h"

#include <optional>
#include <string>

#include "drillthrough/drill_target.h"
#include "drillthrough/dt_module.h"
#include "win/string_table.h"

namespace {

// Indexed by the number GroupOf returns, so the two must keep the same order.
constexpr const char* kGroupTexts[] = {"Tavirel Reports", "Zorvane Reports", "Zorvane Cubes"};
constexpr int kTargetBitmap = 502;
constexpr ui::COLORREF kWhite = 0xFFFFFF;

// The group of a target's kind; none for a kind the chooser does not offer.
std::optional<std::size_t> GroupOf(const CDrillTarget& target) {
  // Cubes and linked partitions share group 2: one of each gives a single heading with two
  // children.
  switch (target.GetType()) {
    case CDrillTarget::kReportWriterReport: return 0;
    case CDrillTarget::kDesktopReport: return 1;
    case CDrillTarget::kCube:
    case CDrillTarget::kLinkedPartition: return 2;
    default: return std::nullopt;
  }
}

// The target's properties, then the file it opens, so that a person sees which file of theirs a
// target would open before choosing it.
std::string PropertyLines(const CDrillTarget& target) {
  std::string lines;
  for (const std::string& property : *target.GetProperties()) lines += property + "\r\n";
  // Switched only for the label below, which comes from the drill-through library's own string
  // table.
  win::ModuleStateSwitch module(kDTModule);
  return lines + win::LoadString(IDS_DT_FILE) + '\t' + target.GetShownFile() + "\r\n";
}

}  // namespace

DDrillThrough::DDrillThrough(CSettings* settings, const std::vector<CDrillTarget*>& targets,
                             ui::CWnd* parent)
    : HelpDialog(settings, IDD, parent), m_Targets(targets) {
  m_Images.Create(kTargetBitmap, 16, 1, kWhite);
  MapNotify(ui::TVN_SELCHANGED, kTargetTree,
            [this](ui::NMHDR& header) { return OnSelchangedDrillthruTree(header); });
  MapNotify(ui::TVN_ITEMEXPANDED, kTargetTree,
            [this](ui::NMHDR& header) { return OnItemexpandedDrillthruTree(header); });
}

ui::BOOL DDrillThrough::OnInitDialog() {
  HelpDialog::OnInitDialog();
  m_Tree.SubclassDlgItem(kTargetTree, this);
  m_Tree.SetImageList(&m_Images, ui::TVSIL_NORMAL);
  Populate();
  if (m_FirstGroup != ui::kNoTreeItem) {
    // Selecting the first target, not its heading, makes the selection notification fill in the
    // description and properties as the dialog opens.
    const ui::HTREEITEM first = m_Tree.GetChildItem(m_FirstGroup);
    if (first != ui::kNoTreeItem) m_Tree.SelectItem(first);
  }
  return ui::TRUE;
}

void DDrillThrough::Populate() {
  // Appends to the groups, so Populate may run only once per dialog. A target without a group gets
  // no tree item.
  for (CDrillTarget* target : m_Targets)
    if (const auto group = GroupOf(*target)) m_Groups[*group].push_back(target);
  for (std::size_t group = 0; group < kGroups; ++group) {
    // An empty group gets no heading, so every heading has at least one child.
    if (m_Groups[group].empty()) continue;
    const ui::HTREEITEM item =
        m_Tree.InsertItem(kGroupTexts[group], kClosedGroupImage, kClosedGroupImage);
    for (CDrillTarget* target : m_Groups[group]) {
      const ui::HTREEITEM child =
          m_Tree.InsertItem(target->GetName(), kTargetImage, kTargetImage, item);
      m_Tree.SetItemData(child, reinterpret_cast<std::uintptr_t>(target));
    }
    m_Tree.Expand(item, ui::TVE_EXPAND);
    // Set here so that the open image does not depend on a notification for an expansion done by
    // code.
    m_Tree.SetItemImage(item, kOpenGroupImage, kOpenGroupImage);
    m_GroupItems[group] = item;
    if (m_FirstGroup == ui::kNoTreeItem) m_FirstGroup = item;
  }
}

ui::LRESULT DDrillThrough::OnSelchangedDrillthruTree(ui::NMHDR& header) {
  const auto& change = reinterpret_cast<const ui::NMTREEVIEW&>(header);
  const auto* target = reinterpret_cast<const CDrillTarget*>(change.itemNew.lParam);
  if (target) {
    SetDlgItemText(kDescription, target->GetDescription());
    SetDlgItemText(kProperties, PropertyLines(*target));
  } else {
    // A heading has no target, so its own text serves as the description and the properties are
    // emptied.
    SetDlgItemText(kDescription, m_Tree.GetItemText(change.itemNew.hItem));
    SetDlgItemText(kProperties, "");
  }
  return 0;
}

ui::LRESULT DDrillThrough::OnItemexpandedDrillthruTree(ui::NMHDR& header) {
  const auto& change = reinterpret_cast<const ui::NMTREEVIEW&>(header);
  const int image = change.action == ui::TVE_EXPAND ? kOpenGroupImage : kClosedGroupImage;
  m_Tree.SetItemImage(change.itemNew.hItem, image, image);
  return 0;
}

void DDrillThrough::OnOK() {
  const ui::HTREEITEM selected = m_Tree.GetSelectedItem();
  // Null when nothing or a heading is selected; the dialog closes all the same, so the caller has
  // to expect no target.
  m_pSelectedTarget = selected == ui::kNoTreeItem
                          ? nullptr
                          : reinterpret_cast<CDrillTarget*>(m_Tree.GetItemData(selected));
  HelpDialog::OnOK();
}
