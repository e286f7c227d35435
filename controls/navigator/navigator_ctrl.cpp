/*
 * Implements the navigator's automation object, which stands between the host and the dialog
 * holding the frame, the grid view and the bars. The constructor registers the properties and
 * methods the host calls; these pass to the view, the line or a tree. In the other direction,
 * actions in the window become events, mostly stamped with ctrl_id_. Initialise should therefore
 * come first, since it sets that id, which RefreshNode, DeleteNodes and GetWindow also compare
 * with their argument. The view and the bars may be absent, so the methods test for them and fall
 * back to a default.
 */
#include "navigator/navigator_ctrl.h"

#include "common/control_arrays.h"
#include "common/control_module.h"
#include "line/line_ctrl.h"
#include "navigator/help_menus.h"
#include "navigator/navigator_dispids.h"
#include "navigator/navigator_module.h"
#include "ole/dispatch_driver.h"
#include "tree/tree_ctrl.h"

namespace {

// Bits of a node's flags that choose its tree image. The dimension viewer reads the first three;
// the subset viewer reads kCalculated and the five after kHasChildren, so each tree has its own
// bit for children.
constexpr std::int32_t kNonRollup = 0x08;
constexpr std::int32_t kCalculated = 0x10;
constexpr std::int32_t kHasChildren = 0x40;
constexpr std::int32_t kAdvancedSubset = 0x100;
constexpr std::int32_t kFindSubset = 0x200;
constexpr std::int32_t kParentageSubset = 0x400;
constexpr std::int32_t kMemberHasChildren = 0x800;
constexpr std::int32_t kShownInSheet = 0x1000;

// The dispatch part of the query interface; it reaches the control until the control goes.
class NavQueryDispatch : public ole::DispatchObject {
public:
  explicit NavQueryDispatch(IZVNavQuery& query) : query_(&query) {
    using namespace ole;
    Method("GetValue", IZVNavQuery::kGetValue, Returns<VT_EMPTY>,
           Params<VT_I4, VT_I4, VT_BYREF | VT_VARIANT>,
           [this](std::int32_t row, std::int32_t col, Variant& value) {
             // After Disconnect the call still succeeds but leaves value as the caller passed it.
             if (query_) query_->GetValue(row, col, value);
           });
  }
  void Disconnect() { query_ = nullptr; }

private:
  // Not owned: the control owns this object, and its destructor clears the pointer.
  IZVNavQuery* query_;
};

}  // namespace

// kCalculated is tested first and wins: 0x10 and 0x18 both give 8, 0x08 gives 4, 0x40 gives 2 and
// 0 gives 6.
std::int32_t DimensionImageAdded(std::int32_t flags) {
  if (flags & kCalculated) return 8;
  if (flags & kNonRollup) return 4;
  return (flags & kHasChildren) ? 2 : 6;
}

// Here kCalculated counts only together with kNonRollup: 0x18 gives 8 as in DimensionImageAdded,
// but 0x10 alone gives 6, where that function gives 8.
std::int32_t DimensionImageRefreshed(std::int32_t flags) {
  if (flags & kNonRollup) return (flags & kCalculated) ? 8 : 4;
  return (flags & kHasChildren) ? 2 : 6;
}

// The order of the tests is the precedence: advanced, find, parentage, then calculated. Being
// shown in the sheet changes the image of the first three kinds only, so 0x1100 gives 20 and 0x100
// gives 12, while 0x1010 and 0x10 both give 8.
std::int32_t SubsetImage(std::int32_t flags) {
  const bool shown = (flags & kShownInSheet) != 0;
  if (flags & kAdvancedSubset) return shown ? 20 : 12;
  if (flags & kFindSubset) return shown ? 22 : 16;
  if (flags & kParentageSubset) return shown ? 24 : 18;
  if (flags & kCalculated) return 8;
  return (flags & kMemberHasChildren) ? 14 : 6;
}

CZVNavigatorCtrl::CZVNavigatorCtrl()
    : COleControl("ZVNavigator", zvnavigator::Module().PageClsid()), dialog_(*this) {
  using namespace ole;
  using Self = CZVNavigatorCtrl;
  Property("TopRow", kNavTopRow, OfType<VT_I4>, &Self::GetTopRow, &Self::SetTopRow);
  Property("LeftCol", kNavLeftCol, OfType<VT_I4>, &Self::GetLeftCol, &Self::SetLeftCol);
  Property("ReportRows", kNavReportRows, OfType<VT_I4>, &Self::GetReportRows, &Self::SetReportRows);
  Property("ReportCols", kNavReportCols, OfType<VT_I4>, &Self::GetReportCols, &Self::SetReportCols);
  // Writes to the two viewport sizes are accepted and dropped; the values are read from the view.
  Property("ViewportRows", kNavViewportRows, OfType<VT_I4>, &Self::GetViewportRows,
           [](std::int32_t) {});
  Property("ViewportCols", kNavViewportCols, OfType<VT_I4>, &Self::GetViewportCols,
           [](std::int32_t) {});
  Method("Show", kNavShow, Returns<VT_EMPTY>, Params<>, &Self::Show);
  Method("GetSelectedNodes", kNavGetSelectedNodes, Returns<VT_I4>, Params<VT_I4>,
         [](std::int32_t) { return 0; });
  Method("SetDrillType", kNavSetDrillType, Returns<VT_I4>, Params<VT_I4, VT_I4>,
         &Self::SetDrillType);
  Method("EnableAction", kNavEnableAction, Returns<VT_I4>, Params<VT_I4, VT_I4>,
         [](std::int32_t, std::int32_t) { return 0; });
  Method("Initialise", kNavInitialise, Returns<VT_I4>, Params<VT_I4, VT_I4, VT_I4, VT_I4>,
         &Self::Initialise);
  Method("Populate", kNavPopulate, Returns<VT_I4>,
         Params<VT_I4, VT_I4, VT_I4, VT_I4, VT_VARIANT, VT_VARIANT, VT_VARIANT>, &Self::Populate);
  Method("SetData", kNavSetData, Returns<VT_I4>, Params<VT_I4, VT_I4, VT_I4, VT_VARIANT>,
         &Self::SetData);
  Method("SetReportSize", kNavSetReportSize, Returns<VT_EMPTY>, Params<VT_I4, VT_I4>,
         &Self::SetReportSize);
  Method("DoModal", kNavDoModal, Returns<VT_I4>, Params<>, &Self::DoModal);
  Method("ClearSheet", kNavClearSheet, Returns<VT_EMPTY>, Params<>, &Self::ClearSheet);
  Method("RefreshNode", kNavRefreshNode, Returns<VT_EMPTY>,
         Params<VT_I4, VT_I4, VT_I4, VT_BSTR, VT_I4>, &Self::RefreshNode);
  Method("SetDirty", kNavSetDirty, Returns<VT_EMPTY>, Params<VT_I4>,
         [this](std::int32_t dirty) { SetDirty(dirty != 0); });
  Method("DeleteNodes", kNavDeleteNodes, Returns<VT_EMPTY>, Params<VT_I4, VT_I4, VT_VARIANT>,
         &Self::DeleteNodes);
  Method("GetWindow", kNavGetWindow, Returns<VT_I4>, Params<VT_I4>, &Self::GetWindow);
  Method("SetColWidth", kNavSetColWidth, Returns<VT_EMPTY>, Params<VT_I4>, &Self::SetColWidth);
  Method("SetValtraneOnWebMenu", kNavSetValtraneOnWebMenu, Returns<VT_I4>,
         Params<VT_BSTR, VT_VARIANT>, &Self::SetValtraneOnWebMenu);
  Method("SetBooksForPrintingMenu", kNavSetBooksForPrintingMenu, Returns<VT_I4>,
         Params<VT_BSTR, VT_VARIANT>, &Self::SetBooksForPrintingMenu);
  // The object gets a plain pointer back to this control, not a counted reference, so the two do
  // not keep each other alive.
  query_ = ole::DispatchPtr(ole::MakeRef<NavQueryDispatch>(*this));
}

CZVNavigatorCtrl::~CZVNavigatorCtrl() {
  // A client may still hold the query object, so its pointer is cleared before the control goes.
  // The cast relies on the constructor having put a NavQueryDispatch in query_.
  static_cast<NavQueryDispatch*>(query_.Get())->Disconnect();
}

// Without a view the scroll position reads as 0, whereas the report and viewport sizes read as -1.
std::int32_t CZVNavigatorCtrl::GetTopRow() const { return View() ? View()->TopRow() : 0; }
std::int32_t CZVNavigatorCtrl::GetLeftCol() const { return View() ? View()->LeftCol() : 0; }

void CZVNavigatorCtrl::SetTopRow(std::int32_t row) {
  if (CFlexGridView* view = View()) view->SetTopRow(row);
  // The control is marked modified even when there is no view to take the value.
  SetModifiedFlag();
}

void CZVNavigatorCtrl::SetLeftCol(std::int32_t col) {
  if (CFlexGridView* view = View()) view->SetLeftCol(col);
  SetModifiedFlag();
}

std::int32_t CZVNavigatorCtrl::GetReportRows() const { return View() ? View()->ReportRows() : -1; }
std::int32_t CZVNavigatorCtrl::GetReportCols() const { return View() ? View()->ReportCols() : -1; }

void CZVNavigatorCtrl::SetReportRows(std::int32_t rows) {
  if (CFlexGridView* view = View()) {
    // The view takes both sizes at once, so the one not being set is read back and passed
    // unchanged.
    view->SetReportSize(rows, view->ReportCols());
    WriteSizePane();
  }
  SetModifiedFlag();
}

void CZVNavigatorCtrl::SetReportCols(std::int32_t cols) {
  if (CFlexGridView* view = View()) {
    view->SetReportSize(view->ReportRows(), cols);
    WriteSizePane();
  }
  SetModifiedFlag();
}

std::int32_t CZVNavigatorCtrl::GetViewportRows() const {
  return View() ? View()->ViewportRows() : -1;
}
std::int32_t CZVNavigatorCtrl::GetViewportCols() const {
  return View() ? View()->ViewportCols() : -1;
}

// Reads the sizes back from the view, so it must run after the view has taken the new ones.
void CZVNavigatorCtrl::WriteSizePane() {
  if (CFlexGridView* view = View())
    dialog_.Frame().SetSizePane(view->ReportRows(), view->ReportCols());
}

// The first argument is ignored, and the answer is 0 with or without a view.
std::int32_t CZVNavigatorCtrl::SetDrillType(std::int32_t, std::int32_t type) {
  if (CFlexGridView* view = View()) view->SetDrillType(type);
  return 0;
}

std::int32_t CZVNavigatorCtrl::Initialise(std::int32_t ctrl_id, std::int32_t cube_id,
                                          std::int32_t set_id, std::int32_t) {
  // The ids are stored before the event below, which carries ctrl_id_ and during which the host
  // may call back into the control.
  ctrl_id_ = ctrl_id;
  cube_root_ = cube_id;
  subset_root_ = set_id;
  // Forgets the width of an earlier run; -1 means not given yet, and the event then asks the host
  // for it.
  col_width_ = -1;
  FireEvent(kNavGetColWidth, {ctrl_id_});
  return 0;
}

// id1 picks the target: the line, the subset tree or the dimension tree. Other ids, or a frame
// without bars, leave everything as it is, and the answer is 0 in each case.
std::int32_t CZVNavigatorCtrl::Populate(std::int32_t, std::int32_t id1, std::int32_t id2,
                                        std::int32_t node_id, const ole::Variant& node_ids,
                                        const ole::Variant& texts, const ole::Variant& flags) {
  NavigatorFrame& frame = dialog_.Frame();
  if (!frame.HasBars()) return 0;
  if (id1 == kNavLineId) {
    // An id2 of 0 stands for the line itself; other values are passed through.
    if (const ole::DispatchPtr& line = frame.LineBar().Control())
      ole::DispatchDriver(line).InvokeHelper(kLinePopulate, ole::DISPATCH_METHOD, ole::VT_I4,
                                             id2 == 0 ? kNavLineId : id2, node_ids, texts, flags);
    return 0;
  }
  if (id1 != kNavSubsetTreeId && id1 != kNavDimensionTreeId) return 0;
  const ole::SafeArray* flag_array = ArrayOf(flags);
  const std::uint32_t count = ArrayCount(flag_array);
  // One image is worked out per entry of flags, at the same position. Flags of {0x40, 0} become
  // {2, 6} for the dimension viewer, but {6, 6} for the subset viewer, which does not read 0x40.
  ole::SafeArray images(ole::VT_I4, {0, count});
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::int32_t node_flags = LongAt(flag_array, i, 0);
    images.Put(static_cast<std::int32_t>(i),
               ole::Variant(id1 == kNavSubsetTreeId ? SubsetImage(node_flags)
                                                    : DimensionImageAdded(node_flags)));
  }
  NavigatorTreeBar& tree = id1 == kNavSubsetTreeId ? frame.SubsetViewer() : frame.DimensionViewer();
  // The images travel beside the flags because the choice of image is made here, not in the tree.
  // The array is moved, as it is not needed afterwards.
  ole::DispatchDriver(tree.Control())
      .InvokeHelper(kTreeAddChildren, ole::DISPATCH_METHOD, ole::VT_EMPTY, node_id, node_ids, texts,
                    flags, ole::Variant(std::move(images)));
  return 0;
}

std::int32_t CZVNavigatorCtrl::SetData(std::int32_t, std::int32_t top, std::int32_t left,
                                       const ole::Variant& data) {
  CFlexGridView* view = View();
  // -1 means there is no view; otherwise the answer is the view's own.
  return view ? view->SetData(top, left, data) : -1;
}

void CZVNavigatorCtrl::SetReportSize(std::int32_t rows, std::int32_t cols) {
  CFlexGridView* view = View();
  if (view) {
    view->SetReportSize(rows, cols);
    WriteSizePane();
  }
  SetModifiedFlag();
  if (view) {
    // The mouse's cell is reported again, after the view and the size pane have the new size, so a
    // host that reads the sizes back during the event finds them updated.
    const GridCell cell = view->MouseCell();
    FireCursorCellChange(cell.row, cell.col);
  }
}

void CZVNavigatorCtrl::ClearSheet() {
  if (CFlexGridView* view = View()) view->ClearSheet();
}

void CZVNavigatorCtrl::RefreshNode(std::int32_t ctrl_id, std::int32_t id, std::int32_t node_id,
                                   const ole::BStr& title, std::int32_t flags) {
  NavigatorFrame& frame = dialog_.Frame();
  // Calls meant for another control id are ignored, as are those made while the frame has no bars.
  if (ctrl_id != ctrl_id_ || !frame.HasBars()) return;
  if (id != kNavSubsetTreeId && id != kNavDimensionTreeId) return;
  const bool subsets = id == kNavSubsetTreeId;
  NavigatorTreeBar& tree = subsets ? frame.SubsetViewer() : frame.DimensionViewer();
  // The image is chosen anew from the flags, with the refresh rule for dimensions rather than the
  // one Populate uses.
  ole::DispatchDriver(tree.Control())
      .InvokeHelper(kTreeRefreshNode, ole::DISPATCH_METHOD, ole::VT_EMPTY, node_id, title, flags,
                    subsets ? SubsetImage(flags) : DimensionImageRefreshed(flags));
}

void CZVNavigatorCtrl::DeleteNodes(std::int32_t ctrl_id, std::int32_t id,
                                   const ole::Variant& nodes) {
  NavigatorFrame& frame = dialog_.Frame();
  // Only the subset viewer can lose nodes this way; an id naming the dimension viewer is ignored.
  if (ctrl_id != ctrl_id_ || id != kNavSubsetTreeId || !frame.HasBars()) return;
  // The tree takes its ids by reference; hosts pass them either way.
  const ole::SafeArray* ids = ArrayOf(nodes);
  if (!ids) return;
  // The by-reference argument needs an array that may be written to, and the host's is const here.
  // With a copy, whatever the tree does to the array stays out of the host's.
  ole::SafeArray copy(*ids);
  ole::DispatchDriver(frame.SubsetViewer().Control())
      .InvokeHelper(kTreeDeleteNodes, ole::DISPATCH_METHOD, ole::VT_EMPTY,
                    ole::Variant::ByRef(&copy));
}

// Gives the dialog's window handle as a long, or 0 when the id is not this control's.
std::int32_t CZVNavigatorCtrl::GetWindow(std::int32_t ctrl_id) const {
  return ctrl_id == ctrl_id_ ? static_cast<std::int32_t>(dialog_.m_hWnd) : 0;
}

std::int32_t CZVNavigatorCtrl::SetValtraneOnWebMenu(const ole::BStr& title,
                                                    const ole::Variant& sub_menu) {
  // The trim works by menu position, so it must not run again once it has succeeded. A trim that
  // answers false or throws leaves the mark unset, and a later call can try again.
  if (dialog_.WebMenuDone() || !TrimWebMenu(dialog_.GetMenu(), title.Text(), sub_menu)) return 0;
  dialog_.WebMenuDone() = true;
  return 1;
}

std::int32_t CZVNavigatorCtrl::SetBooksForPrintingMenu(const ole::BStr& title,
                                                       const ole::Variant& sub_menu) {
  // The books submenu is looked up at position 3 and the web submenu at 5, so deleting this one
  // moves the other up. Trimming the web submenu first keeps both positions true.
  if (dialog_.BooksMenuDone() || !TrimBooksMenu(dialog_.GetMenu(), title.Text(), sub_menu))
    return 0;
  dialog_.BooksMenuDone() = true;
  return 1;
}

GridCell CZVNavigatorCtrl::CurrentCell() const {
  const CFlexGridView* view = View();
  // {-1, -1} stands for no cell, and the events fired with the current cell carry it to the host
  // as it is.
  return view ? view->CurrentCell() : GridCell{-1, -1};
}

bool CZVNavigatorCtrl::VerifyAction(std::int32_t action, bool preset) {
  const GridCell cell = CurrentCell();
  // The host changes result through the reference. If it does not answer, preset stands: true
  // stays true and false stays false.
  std::int32_t result = preset ? 1 : 0;
  FireEvent(kNavVerifyAction, {ctrl_id_, cell.row, cell.col, action, ole::Variant::ByRef(&result)});
  return result != 0;
}

bool CZVNavigatorCtrl::CanReturn() {
  // Starts at 1, so a host that does not answer the event allows the return.
  std::int32_t can = 1;
  FireEvent(kNavCanReturn, {ctrl_id_, ole::Variant::ByRef(&can)});
  return can != 0;
}

void CZVNavigatorCtrl::FireWithCurrentCell(ole::DISPID event) {
  const GridCell cell = CurrentCell();
  FireEvent(event, {ctrl_id_, cell.row, cell.col});
}

void CZVNavigatorCtrl::FireWithSelection(ole::DISPID event) {
  const CFlexGridView* view = View();
  // Without a view the event still goes out, with a default selection.
  const GridSelection selection = view ? view->Selection() : GridSelection{};
  FireEvent(event, {ctrl_id_, selection.anchor_row, selection.anchor_col, selection.end_row,
                    selection.end_col});
}

void CZVNavigatorCtrl::FireSubsetCommand(ole::DISPID event) {
  // This event carries the tree id alone, so the dimension viewer's selection is not read for it.
  if (event == kNavFindInCubeSubset) {
    FireEvent(event, {kNavSubsetTreeId});
    return;
  }
  NavigatorFrame& frame = dialog_.Frame();
  // The other subset commands also carry the members selected in the dimension viewer; without
  // bars the array is empty rather than missing.
  ole::SafeArray nodes = frame.HasBars() ? frame.DimensionViewer().SelectedNodeArray()
                                         : ole::SafeArray(ole::VT_I4, {0, 0});
  FireEvent(event, {kNavSubsetTreeId, ole::Variant(std::move(nodes))});
}

// The four -1 values ask for the whole viewport instead of naming a range.
void CZVNavigatorCtrl::FireGetData() { FireEvent(kNavGetData, {ctrl_id_, 0, -1, -1, -1, -1}); }

void CZVNavigatorCtrl::FireCursorCellChange(std::int32_t row, std::int32_t col) {
  FireEvent(kNavCursorCellChange, {ctrl_id_, 0, row, col});
}

void CZVNavigatorCtrl::FireDrill(std::int32_t row, std::int32_t col) {
  FireEvent(kNavDrill, {ctrl_id_, row, col});
}

void CZVNavigatorCtrl::FireDeleteCategories(std::int32_t top, std::int32_t left,
                                            std::int32_t bottom, std::int32_t right) {
  FireEvent(kNavDeleteCategories, {ctrl_id_, top, left, bottom, right});
}

// Goes through the dialog rather than firing an event here, so the line is reloaded as well.
void CZVNavigatorCtrl::FireUndo() { dialog_.UndoAndReloadLine(); }

void CZVNavigatorCtrl::FireOLEDragOverGrid(std::int32_t row, std::int32_t col, std::int32_t& region,
                                           std::int32_t& drop_types) {
  // Cleared here whatever the caller passed, so if the host does not answer, no region and no drop
  // types come back.
  region = 0;
  drop_types = 0;
  FireEvent(kNavOLEDragOverGrid, {ctrl_id_, 0, row, col, ole::Variant::ByRef(&region),
                                  ole::Variant::ByRef(&drop_types)});
}

ole::HRESULT CZVNavigatorCtrl::GetValue(std::int32_t row, std::int32_t col, ole::Variant& value) {
  // An empty variant is the answer for no view, a cell outside the viewport or a cell whose text
  // the view does not give; the result is S_OK in each case.
  value = ole::Variant();
  const CFlexGridView* view = View();
  std::string text;
  // Row and column count from 0 within the viewport: with 20 rows, 19 is the last accepted and 20
  // gives the empty variant. The bounds are tested before GridText is called.
  if (view && row >= 0 && col >= 0 && row < view->ViewportRows() && col < view->ViewportCols() &&
      view->GridText(row, col, text))
    value = ole::Variant(text);
  return ole::S_OK;
}

ole::HRESULT CZVNavigatorCtrl::GetTypeInfo(std::uint32_t index) const {
  // There is one type description, at index 0; other indexes are refused.
  return index == 0 ? ole::S_OK : ole::DISP_E_BADINDEX;
}

// Each call hands out the same object, made in the constructor.
ole::DispatchPtr CZVNavigatorCtrl::QueryDispatch() { return query_; }
