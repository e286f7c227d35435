/*
 * Hosts the line and tree controls in dialog bars and drives them through late-bound dispatch
 * calls. Each bar makes its dialog, then the control inside it, then the relay for the control's
 * events; only after that is the control initialised and, for a tree, given its root. Calls go
 * down through control_, and events come back through the relay to the frame. The rest covers the
 * toolbar's help contexts, the limit on the floating window's position and the profile entry for
 * the bars' arrangement.
 */
#include "navigator/navigator_bars.h"

#include <algorithm>

#include "common/control_arrays.h"
#include "line/line_ctrl.h"
#include "line/line_module.h"
#include "navigator/navigator_ctrl.h"
#include "navigator/navigator_dispids.h"
#include "navigator/navigator_frame.h"
#include "navigator/navigator_module.h"
#include "ole/control_site.h"
#include "ole/dispatch_driver.h"
#include "tree/tree_ctrl.h"
#include "tree/tree_module.h"
#include "ui/paint_record.h"

namespace {

// Save and Load share this key and the name below; a change to either leaves arrangements stored
// earlier unread.
constexpr const char* kProfileKey = "Software\\Valtrane\\Zorvane for Excel\\6.6\\ZVNavigator";
constexpr const char* kProfileName = "Controls";
constexpr std::uint32_t kToolBarTitle = 32775;
constexpr std::uint32_t kButtonHelp = 0x30000;  // a button's help context: this and its command
constexpr std::uint32_t kLineHelp = 131273;
constexpr std::uint32_t kSubsetViewerHelp = 131175;
constexpr std::uint32_t kDimensionViewerHelp = 131174;

ole::SafeArray EmptyArray(ole::VARTYPE type) { return ole::SafeArray(type, {0, 0}); }

}  // namespace

NavigatorControlBar::NavigatorControlBar(NavigatorFrame& frame) : frame_(frame) {
  // The control is kept as large as the bar's client area. The test covers a size message that
  // arrives while the bar has no control yet, as can happen while the dialog is being made.
  MapMessage(ui::WM_SIZE, [this](ui::WPARAM, ui::LPARAM) {
    if (CWnd* control = CWnd::FromHandle(ControlWindow())) control->MoveWindow(GetClientRect());
    Invalidate();
    return 0;
  });
  // Paints its background and has the control draw itself again, all of it.
  MapMessage(ui::WM_PAINT, [this](ui::WPARAM, ui::LPARAM) {
    // Nothing here calls BeginPaint, so the window must be validated by hand; otherwise its update
    // region would stay and WM_PAINT would keep coming.
    ui::ValidateRect(m_hWnd);
    ui::RedrawWindow(ControlWindow(), nullptr,
                     ui::RDW_INVALIDATE | ui::RDW_ERASE | ui::RDW_UPDATENOW);
    return 0;
  });
}

// Answers kNoWindow while there is no control, so callers must be ready for that value.
win::HWND NavigatorControlBar::ControlWindow() const {
  const auto control = ole::QueryInterface<COleControl>(control_);
  return control ? control->ControlWindow() : ui::kNoWindow;
}

// The relay is reference counted and was also handed to the control, so it can outlast the bar.
// Its handler uses the bar, hence the cut here.
NavigatorControlBar::~NavigatorControlBar() {
  if (relay_) relay_->Disconnect();
}

bool NavigatorControlBar::CreateWithControl(ui::CWnd* parent, int bar_id, const ole::CLSID& clsid,
                                            const char* name, int control_id,
                                            EventRelay::Handler handler) {
  if (!CDialogBar::Create(parent, bar_id, bar_id)) return false;
  // Measured after the dialog exists, because the control is placed inside that window and starts
  // at its full client size.
  const ui::RECT inside = GetClientRect();
  if (ole::CreateControl(clsid, m_hWnd, name, control_id, {0, 0, inside.Width(), inside.Height()},
                         control_) != ole::S_OK)
    return false;
  if (relay_) relay_->Disconnect();  // the control of an earlier run
  // The relay is connected after the control has been created, so events start to reach the
  // handler from here on; the callers' Initialise calls come later and are already covered.
  relay_ = ole::MakeRef<EventRelay>(std::move(handler));
  ole::QueryInterface<COleControl>(control_)->Events().Advise(ole::DispatchPtr(relay_));
  return true;
}

bool DimensionLineBar::Create(ui::CWnd* parent) {
  if (!CreateWithControl(parent, kLineBarId, zvline::Clsid(), "Line", kNavLineId,
                         [this](ole::DISPID event, std::span<const ole::Variant> args) {
                           frame_.OnLineEvent(event, args);
                         }))
    return false;
  // The line is told its own id, the same one that Populate in the navigator control uses to
  // address it.
  ole::DispatchDriver(control_).InvokeHelper(kLineInitialise, ole::DISPATCH_METHOD, ole::VT_I4,
                                             kNavLineId);
  ui::SetWindowContextHelpId(ControlWindow(), kLineHelp);
  return true;
}

void DimensionLineBar::GetSelectedItems(ole::SafeArray& ids, ole::SafeArray& texts,
                                        ole::SafeArray& flags) const {
  // The control writes into the caller's three arrays through the references. Its long result is
  // dropped, so a caller has only the arrays to go by.
  ole::DispatchDriver(control_).InvokeHelper(
      kLineGetSelectedItems, ole::DISPATCH_METHOD, ole::VT_I4, ole::Variant::ByRef(&ids),
      ole::Variant::ByRef(&texts), ole::Variant::ByRef(&flags));
}

bool NavigatorTreeBar::Create(ui::CWnd* parent, std::int32_t root_node) {
  // This one test picks the bar, control name, help context and options; a tree id other than
  // kNavSubsetTreeId makes a dimension viewer.
  const bool subsets = tree_id_ == kNavSubsetTreeId;
  if (!CreateWithControl(parent, subsets ? kSubsetViewerBarId : kDimensionViewerBarId,
                         zvtree::Clsid(), subsets ? "SubsetTree" : "DimensionTree", tree_id_,
                         [this](ole::DISPID event, std::span<const ole::Variant> args) {
                           frame_.OnTreeEvent(tree_id_, event, args);
                         }))
    return false;
  ole::DispatchDriver tree(control_);
  tree.InvokeHelper(kTreeInitialise, ole::DISPATCH_METHOD, ole::VT_BOOL, tree_id_);
  ui::SetWindowContextHelpId(ControlWindow(), subsets ? kSubsetViewerHelp : kDimensionViewerHelp);
  // The subset viewer selects a subset with its members, one parent at a time.
  for (ole::DISPID option : {kTreeSelectableRoot, kTreeSelectChildren, kTreeSelectParent,
                             kTreeSingleParentSelection, kTreeDeleteParent})
    tree.SetProperty(option, ole::Variant::Bool(subsets && option != kTreeSelectableRoot));
  ole::BStr title;
  std::int32_t flags = 0;
  CZVNavigatorCtrl& control = frame_.Control();
  // The host fills title and flags through the references before FireEvent returns. If it answers
  // nothing, the root is added with an empty title and flags of 0.
  control.FireEvent(kNavGetNodeInfo, {control.ControlId(), tree_id_, root_node,
                                      ole::Variant::ByRef(&title), ole::Variant::ByRef(&flags)});
  tree.InvokeHelper(kTreeAddRoot, ole::DISPATCH_METHOD, ole::VT_EMPTY, root_node, title, flags,
                    subsets ? 10 : 0);
  return true;
}

ole::SafeArray NavigatorTreeBar::SelectedNodeArray() const {
  // Starts with no elements, so a tree that writes nothing back yields an empty selection.
  ole::SafeArray ids = EmptyArray(ole::VT_I4);
  ole::DispatchDriver(control_).InvokeHelper(kTreeGetSelectedNodes, ole::DISPATCH_METHOD,
                                             ole::VT_EMPTY, ole::Variant::ByRef(&ids));
  return ids;
}

// Copies the array into plain ids in the tree's order; an empty selection gives an empty vector.
std::vector<std::int32_t> NavigatorTreeBar::SelectedNodes() const {
  const ole::SafeArray ids = SelectedNodeArray();
  std::vector<std::int32_t> nodes;
  for (std::uint32_t i = 0; i < ArrayCount(&ids); ++i) nodes.push_back(LongAt(&ids, i, 0));
  return nodes;
}

void NavigatorTreeBar::DeselectAll() const {
  ole::DispatchDriver(control_).InvokeHelper(kTreeDeselectAll, ole::DISPATCH_METHOD, ole::VT_EMPTY);
}

std::int32_t NavigatorTreeBar::NodeFlags(std::int32_t node_id) const {
  // The tree's method returns text and flags together, so the text needs a place even though it is
  // dropped.
  ole::BStr text;
  std::int32_t flags = 0;
  ole::DispatchDriver(control_).InvokeHelper(kTreeGetNodeInfo, ole::DISPATCH_METHOD, ole::VT_EMPTY,
                                             node_id, ole::Variant::ByRef(&text),
                                             ole::Variant::ByRef(&flags));
  return flags;
}

bool CZVToolBar::Create(ui::CWnd* parent) {
  // The buttons are loaded only once the bar's window exists; a failure of either step makes the
  // result false.
  return CToolBar::Create(parent, LoadNavigatorString(kToolBarTitle), kNavToolBarId) &&
         LoadToolBar(kNavToolBarResource);
}

std::uint32_t CZVToolBar::HelpContextAt(ui::POINT screen) const {
  static constexpr std::uint32_t kButtonsWithHelp[] = {32800, 32801, 32802, 32805, 32807, 32808,
                                                       32809, 32810, 32813, 32854, 32856};
  // The hit test works in the toolbar's client coordinates, so the screen point is converted
  // first. Button 32801 (0x8021) then gives 0x38021, while an id missing from the list gives 0.
  const ui::UINT id = ui::ToolBarButtonAt(m_hWnd, ui::ScreenToClient(m_hWnd, screen));
  return std::ranges::find(kButtonsWithHelp, id) != std::end(kButtonsWithHelp) ? kButtonHelp + id
                                                                               : 0;
}

ZVMiniDockFrameWnd::ZVMiniDockFrameWnd() {
  MapMessage(ui::WM_MOVE, [this](ui::WPARAM, ui::LPARAM) {
    const ui::RECT rect = GetWindowRect();
    // A window at top -12 is moved down by 12 to top 0, keeping its size and left edge. The move
    // sends WM_MOVE again, but top is then 0 and the handling ends.
    if (rect.top < 0) MoveWindow(ui::OffsetRect(rect, 0, -rect.top));
    return 0;
  });
}

bool NavigatorDockState::Save() const { return SaveState(kProfileKey, kProfileName); }
bool NavigatorDockState::Load() { return LoadState(kProfileKey, kProfileName); }
