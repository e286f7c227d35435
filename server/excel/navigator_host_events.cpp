// The navigator host's answers to the control's events: tree questions, grid commands, subsets,
// undo and the dialogs, each carried out with the sheet engine and rendered into the control.
#include <algorithm>

#include "common/connection_string.h"
#include "dialogs/currency_dialog.h"
#include "dialogs/explain_dialog.h"
#include "dialogs/settings.h"
#include "nodes/cube/zvds_category.h"
#include "nodes/sheet/undo_sheet.h"
#include "ole/ole_exception.h"
#include "server/automation/server_module.h"
#include "server/automation/zvxlsrv_app.h"
#include "server/excel/navigator_host_wnd.h"
#include "server/excel/workbook_cube.h"
#include "ui/messages.h"
#include "win/interrupt.h"
#include "win/module_state.h"

namespace {

constexpr const char* kInvalidId = "Invalid ID (pointer).";
constexpr const char* kInvalidNodeId = "Invalid node ID (pointer).";
constexpr std::int32_t kCubeNodeFlags = 0x42;
constexpr std::int32_t kAllDropTypes = -1;

// The elements of a one-dimensional array of node ids, from its lower bound; none for a value
// that is not such an array.
std::vector<std::int32_t> NodeIds(const ole::Variant& value) {
  std::vector<std::int32_t> ids;
  if ((value.Vt() & ole::VT_ARRAY) == 0) return ids;
  const ole::SafeArray& array = value.AsArray();
  std::int32_t lower = 0, upper = -1;
  if (array.GetDim() != 1 || array.GetLBound(1, lower) != ole::S_OK ||
      array.GetUBound(1, upper) != ole::S_OK)
    return ids;
  for (std::int32_t i = lower; i <= upper; ++i) {
    ole::Variant element;
    if (array.Get(i, element) != ole::S_OK) return {};
    if (element.ChangeType(ole::VT_I4) != ole::S_OK) return {};
    ids.push_back(element.AsI4());
  }
  return ids;
}

// Writes an out argument when the control passed one (a BOOL or a VARIANT_BOOL).
void WriteBool(const ole::Variant& out, bool value) {
  if (auto* flag = out.Target<ole::VARIANT_BOOL>())
    *flag = value ? ole::VARIANT_TRUE : ole::VARIANT_FALSE;
  else if (auto* number = out.Target<std::int32_t>())
    *number = value ? 1 : 0;
}

void WriteLong(const ole::Variant& out, std::int32_t value) {
  if (auto* number = out.Target<std::int32_t>()) *number = value;
}

bool IsSetLabel(const CLabelNode* label) {
  return label && label->GetType() == BaseTypeNode::kSetLabel;
}

// The drop-type bits a label's place on one axis governs, which the grid maps to a cell's zones.
struct AxisDropBits {
  std::int32_t below;     // taken away over a label with a dummy child
  std::int32_t beside;    // taken away over a dummy
  std::int32_t around;    // both pairs
  std::int32_t top;       // added on the axis's first level
  std::int32_t unranked;  // taken away over a ranked leaf that is no rank label
  std::int32_t ranked;    // taken away over any ranked leaf
};
constexpr AxisDropBits kColumnDropBits{0xC0, 0x30, 0xF0, 0x10, 0x0A, 0x80};
constexpr AxisDropBits kRowDropBits{0x03, 0x0C, 0x0F, 0x04, 0xA0, 0x02};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Common steps

CNavigatorHostWnd::NodeKind CNavigatorHostWnd::KindOfNode(std::int32_t id, const char* text) {
  const ole::HandleTable& handles = ole::HandleTable::Instance();
  if (id == GetHandle()) return NodeKind::kSubsetRoot;
  if (handles.Find<CWorkbookCube>(id) == cube_) return NodeKind::kCube;
  if (auto* category = handles.Find<ZVDSCategory>(id); category && category->GetRootNode() == cube_)
    return NodeKind::kCategory;
  if (SetDefinitionFromID(id)) return NodeKind::kSubset;
  throw ole::DispatchException(3, text);
}

win::HWND CNavigatorHostWnd::NavigatorParent() { return control_.GetWindow(kControlId); }

std::int16_t CNavigatorHostWnd::Redraw() { return UpDate(cube_, nullptr, false); }

std::int16_t CNavigatorHostWnd::UpDate(ZVDSCube* cube, const CellRect* range, bool localise) {
  const bool whole = !range && !IsLayoutKept();
  const std::int16_t status = CSheetManager::UpDate(cube, range, localise);
  drawn_whole_ = whole && status == kStatusOk && !win::InterruptTaken();
  // Within a step the layout a whole drawing made is set aside for the step's end; a drawing
  // that failed or was stopped keeps none.
  if (whole && (changing_ > 0 || !drawn_whole_)) {
    std::unique_ptr<LaidOutAxes> made = TakeLayout();
    drawn_layout_ = drawn_whole_ ? std::move(made) : nullptr;
  }
  return status;
}

void CNavigatorHostWnd::Resize() { control_.SetReportSize(GetCrosstabRows(), GetCrosstabCols()); }

void CNavigatorHostWnd::SendTree(std::int32_t status, std::int32_t id1, std::int32_t id2,
                                 std::int32_t node, const NodeInfoList& nodes) {
  if (status != 0) return;
  control_.Populate(kControlId, id1, id2, node, nodes.ids, nodes.titles, nodes.flags);
}

CSheetManager::NodeInfoList CNavigatorHostWnd::CubeDimensions() {
  NodeInfoList dimensions;
  NodeArray children;
  cube_->CountChildren(BaseTypeNode::kCategory, &children);
  for (BaseTypeNode* child : children) {
    const auto* dimension = static_cast<ZVDSCategory*>(child);
    std::int32_t flags = 0;
    CSheetManager::GetNodeInfo(dimension->GetNodeID(), nullptr, &flags);
    dimensions.ids.push_back(dimension->GetNodeID());
    dimensions.titles.push_back(dimension->GetTitle());
    dimensions.flags.push_back(flags);
  }
  return dimensions;
}

void CNavigatorHostWnd::PopulateSubsetRoot(std::int32_t id1, std::int32_t id2) {
  NodeInfoList subsets;
  SendTree(GetSetDefinitionInfo(cube_, subsets), id1, id2, GetHandle(), subsets);
}

// ---------------------------------------------------------------------------------------------
// Trees and the dimension line

void CNavigatorHostWnd::OnGetChildren(std::int32_t id1, std::int32_t id2, std::int32_t node) {
  NodeInfoList children;
  std::int32_t status = 0;
  switch (KindOfNode(node, kInvalidId)) {
    case NodeKind::kCube: children = CubeDimensions(); break;
    case NodeKind::kCategory: status = CSheetManager::GetChildren(node, children); break;
    case NodeKind::kSubsetRoot: status = GetSetDefinitionInfo(cube_, children); break;
    case NodeKind::kSubset:
      subset_viewer_id_ = id1;
      status = GetSetResultInfo(cube_, SetDefinitionFromID(node), children);
      break;
  }
  SendTree(status, id1, id2, node, children);
}

void CNavigatorHostWnd::OnGetFamily(std::int32_t id1, std::int32_t id2, std::int32_t node) {
  NodeInfoList family, children;
  if (GetAncestors(node, family) != 0 || CSheetManager::GetChildren(node, children) != 0) return;
  if (!family.flags.empty()) family.flags.back() |= kDirectParent;
  std::string title;
  std::int32_t flags = 0;
  CSheetManager::GetNodeInfo(node, &title, &flags);
  family.ids.push_back(node);
  family.titles.push_back(title);
  family.flags.push_back(flags | kInContext);
  family.ids.insert(family.ids.end(), children.ids.begin(), children.ids.end());
  family.titles.insert(family.titles.end(), children.titles.begin(), children.titles.end());
  family.flags.insert(family.flags.end(), children.flags.begin(), children.flags.end());
  SendTree(0, id1, id2, node, family);
}

void CNavigatorHostWnd::OnGetSiblings(std::int32_t id1, std::int32_t id2, std::int32_t node) {
  NodeInfoList siblings;
  SendTree(CSheetManager::GetSiblings(node, siblings, false), id1, id2, node, siblings);
}

void CNavigatorHostWnd::OnGetParents(std::int32_t id1, std::int32_t id2, std::int32_t node) {
  NodeInfoList parents;
  SendTree(CSheetManager::GetParents(node, true, parents), id1, id2, node, parents);
}

void CNavigatorHostWnd::OnLoadContext(std::int32_t id1, std::int32_t node) {
  NodeInfoList context;
  SendTree(GetContextInfo(context), id1, 0, node, context);
}

void CNavigatorHostWnd::OnContextChange(std::int32_t node) {
  if (KindOfNode(node, kInvalidNodeId) != NodeKind::kCategory) return;
  SetInQueryContext(ole::HandleTable::Instance().Find<ZVDSCategory>(node), cube_);
  control_.SetDirty(true);
  Redraw();
  Resize();
}

void CNavigatorHostWnd::OnGetNodeInfo(std::int32_t node, const ole::Variant& text,
                                      const ole::Variant& flags) {
  const NodeKind kind = KindOfNode(node, kInvalidId);
  auto* title = text.Target<ole::BStr>();
  if (kind == NodeKind::kCube) {
    if (title) *title = ole::BStr(cube_->GetTitle());
    WriteLong(flags, kCubeNodeFlags);
  } else if (kind == NodeKind::kSubsetRoot) {
    win::ModuleStateSwitch module(kServerModule);
    if (title) *title = ole::BStr(ServerString(IDS_SUBSET_DEFINITIONS));
  }
}

// ---------------------------------------------------------------------------------------------
// The grid

void CNavigatorHostWnd::AnswerEvent(bool changes_report, const std::function<void()>& answer) {
  if (!changes_report) {
    answer();
    return;
  }
  struct Step {
    CNavigatorHostWnd& host;
    explicit Step(CNavigatorHostWnd& h) : host(h) {
      host.ForgetLayout();
      host.drawn_layout_.reset();
      host.drawn_whole_ = false;
      ++host.changing_;
    }
    Step(const Step&) = delete;
    Step& operator=(const Step&) = delete;
    ~Step() {
      --host.changing_;
      std::unique_ptr<LaidOutAxes> drawn = std::move(host.drawn_layout_);
      host.ForgetLayout();
      // A step whose last act drew the report whole leaves it laid out as the grid will ask for
      // it: ranking it all again for the first scroll would change nothing. The layout that
      // drawing made is the one, when it made one.
      if (host.changing_ == 0 && host.drawn_whole_ && !win::InterruptTaken()) {
        if (drawn)
          host.RestoreLayout(std::move(drawn));
        else
          host.KeepLayout();
      }
      host.drawn_whole_ = false;
    }
  } step(*this);
  answer();
}

void CNavigatorHostWnd::OnGetData() {
  // The grid asks again for what it shows, as each scroll does: once the report is first drawn
  // that is no step to undo, and a snapshot of the whole report per scroll is not taken.
  restoring_ = !undo_.empty();
  const std::int16_t status = Redraw();
  restoring_ = false;
  // A scroll Ctrl-C stopped still shows what the grid shows, whole.
  if (win::InterruptTaken()) {
    RedrawWhole();
  } else if (status == kStatusOk && changing_ == 0 && !IsLayoutKept()) {
    // Between steps only the grid's scrolls come: the report as just drawn is kept for them, so
    // that each draws what it shows and no more.
    KeepLayout();
  }
  Resize();
}

void CNavigatorHostWnd::OnCursorCellChange(std::int32_t id, std::int32_t row, std::int32_t column) {
  control_.SetDrillType(id, CanDrillUp(column, row, cube_) ? 1 : 0);
}

void CNavigatorHostWnd::OnDrill(std::int32_t row, std::int32_t column) {
  Interruptible([&] { CSheetManager::Drill(column, row, cube_); });
  Resize();
}

void CNavigatorHostWnd::OnDrillToLowest(std::int32_t row, std::int32_t column) {
  Interruptible([&] { DrillToLeaf(row, column, cube_); });
  Resize();
}

void CNavigatorHostWnd::OnHideRange(bool selected, const CellRect& selection) {
  if (const std::optional<CellRect> range = ClipToCrossTabRect(selection)) {
    Interruptible([&] {
      if (selected)
        HideSelectionRange(*range, cube_);
      else
        HideUnSelectionRange(*range, cube_);
    });
  }
  Resize();
}

void CNavigatorHostWnd::OnDeleteCategories(const CellRect& selection) {
  if (const std::optional<CellRect> range = ClipToCrossTabRect(selection))
    Interruptible([&] { DeleteCategoryRange(*range, cube_); });
  Resize();
}

void CNavigatorHostWnd::OnDeleteLevels(std::int32_t top, std::int32_t left) {
  Interruptible([&] { DeleteLevel(left, top, cube_); });
  Resize();
}

void CNavigatorHostWnd::OnUnhide() {
  Interruptible([&] { UnHide(cube_); });
  Resize();
}

void CNavigatorHostWnd::OnTranspose() {
  Interruptible([&] {
    TransposeLabels(cube_);
    control_.SetDirty(true);
    Redraw();
  });
  Resize();
}

void CNavigatorHostWnd::OnDeleteSubset(std::int32_t row, std::int32_t column) {
  CSheetManager::DeleteSubset(column, row, cube_);
  Resize();
}

void CNavigatorHostWnd::OnSuppressZeros(std::int32_t mode) {
  CLabelRoot* rows = GetRootNode(kRowAxis);
  CLabelRoot* columns = GetRootNode(kColumnAxis);
  const bool rows_on = GetSuppressRows(), columns_on = GetSuppressColumns();
  const auto set = [&](bool suppress_rows, bool suppress_columns) {
    // A suppression switched off shows every label of its axis again.
    if (!suppress_rows) rows->SuppressAll(false);
    if (!suppress_columns) columns->SuppressAll(false);
    SetProperty(kSuppressRows, suppress_rows);
    SetProperty(kSuppressColumns, suppress_columns);
  };
  switch (mode) {
    case 8: set(!(rows_on && columns_on), !(rows_on && columns_on)); break;
    case 9: rows_on && !columns_on ? set(false, false) : set(true, false); break;
    case 10: columns_on && !rows_on ? set(false, false) : set(false, true); break;
    default: break;
  }
  control_.SetDirty(true);
  Redraw();
  Resize();
}

void CNavigatorHostWnd::OnDragOverGrid(std::int32_t row, std::int32_t column,
                                       const ole::Variant& region, const ole::Variant& drop_types) {
  const std::int32_t cell_region = GetRegion(column, row);
  std::int32_t x_row = 0, x_column = 0, y_row = 0, y_column = 0;
  GetXStart(x_row, x_column);
  GetYStart(y_row, y_column);
  std::int32_t types = 0;
  if (cell_region == kColumnLabels) {
    types = LabelDropTypes(kColumnAxis, AxisLabelAt(kColumnAxis, row - x_row, column - x_column));
  } else if (cell_region == kRowLabels) {
    types = LabelDropTypes(kRowAxis, AxisLabelAt(kRowAxis, column - y_column, row - y_row));
  } else if (cell_region == kDataCells) {
    if (row == y_row) types |= 0x10;
    if (column == x_column) types |= 0x04;
  }
  WriteLong(region, cell_region);
  WriteLong(drop_types, types);
}

std::int32_t CNavigatorHostWnd::LabelDropTypes(int axis, CLabelNode* label) {
  if (!label) return 0;
  const AxisDropBits& bits = axis == kColumnAxis ? kColumnDropBits : kRowDropBits;
  std::int32_t types = kAllDropTypes;
  const std::vector<CLabelNode*> children = label->GetChildLabels();
  const bool dummy_child = std::ranges::any_of(
      children, [](const CLabelNode* child) { return child->GetType() == BaseTypeNode::kDummy; });
  CLabelNode* first = children.empty() ? nullptr : children.front();
  if (dummy_child) {
    types &= ~bits.below;
  } else if (label->GetType() == BaseTypeNode::kDummy) {
    types &= ~bits.beside;
  } else if (label->IsCommon()) {
    if (first && (IsSetLabel(first) || !first->IsCommon())) types &= ~bits.below;
  } else {
    types &= ~bits.beside;
    if (first && !first->IsCommon()) types &= ~bits.around;
  }
  if (label->GetLevel() == 1) types |= bits.top;
  if (IsSetLabel(label) && IsSetLabel(ToLabel(label->GetParent())))
    types &= ~bits.top;
  if (label->IsLeafRanked(nullptr, false)) {
    if (label->GetType() != BaseTypeNode::kRankNode) types &= ~bits.unranked;
    types &= ~bits.ranked;
  }
  return types;
}

void CNavigatorHostWnd::OnDropOnGrid(std::int32_t source, std::int32_t row, std::int32_t column,
                                     std::int32_t drop_type, const ole::Variant& nodes) {
  NodeArray categories;
  CSetDefinition* subset = nullptr;
  bool complete = true;
  for (const std::int32_t id : NodeIds(nodes)) {
    const NodeKind kind = KindOfNode(id, kInvalidNodeId);
    if (kind == NodeKind::kCategory) {
      categories.push_back(ole::HandleTable::Instance().Find<ZVDSCategory>(id));
    } else if (kind == NodeKind::kSubset) {
      subset_viewer_id_ = source;
      if (!subset) subset = SetDefinitionFromID(id);
    } else {
      complete = false;
      break;
    }
  }
  if (complete && subset)
    DropOnto(drop_type, column, row, subset, cube_);
  else if (complete && !categories.empty())
    DropOnto(drop_type, column, row, categories);
  Resize();
}

void CNavigatorHostWnd::OnVerifyAction(std::int32_t row, std::int32_t column, std::int32_t action,
                                       const ole::Variant& result) {
  const bool rows_on = GetSuppressRows(), columns_on = GetSuppressColumns();
  bool applies = true;
  switch (action) {
    case 7:
      applies =
          GetRootNode(kColumnAxis)->GetNumLevels() > 0 || GetRootNode(kRowAxis)->GetNumLevels() > 0;
      break;
    case 8: applies = rows_on && columns_on; break;
    case 9: applies = rows_on && !columns_on; break;
    case 10: applies = columns_on && !rows_on; break;
    case 12: applies = cube_->GetNumCurrencies() > 0; break;
    case 13:
    case 14:
    case 21:
    case 22:
    case 26: applies = CanDelete(row, column); break;
    case 15: applies = CanUnhide(); break;
    case 16: applies = CanDrillDown(row, column, cube_); break;
    case 17: applies = undo_.size() > 1; break;
    case 23: applies = false; break;
    case 24: applies = IsRemoteConnectionString(cube_->GetTitle()); break;
    case 25: applies = CanDeleteSubset(row, column); break;
    default: break;
  }
  WriteBool(result, applies);
}

void CNavigatorHostWnd::OnCanReturn(const ole::Variant& can) {
  const std::int32_t rows = GetCrosstabRows(), columns = GetCrosstabCols();
  const bool fits = columns <= MaxColumns() && rows <= MaxRows();
  if (!fits) WarnTooMuchData(rows, columns);
  WriteBool(can, fits);
}

void CNavigatorHostWnd::OnGetColWidth() {
  CSettings* settings = Settings();
  control_.SetColWidth(settings ? settings->GetColumnWidth() : -1);
}

// ---------------------------------------------------------------------------------------------
// Subsets

void CNavigatorHostWnd::OnParentageSubset(std::int32_t id, const ole::Variant& nodes) {
  const std::vector<std::int32_t> ids = NodeIds(nodes);
  if (ids.size() != 1) return;
  const NodeKind kind = KindOfNode(ids.front(), kInvalidNodeId);
  subset_viewer_id_ = id;
  const win::HWND parent = NavigatorParent();
  if (kind != NodeKind::kCategory || parent == win::kNoWindow) return;
  CreateParentage(parent, ole::HandleTable::Instance().Find<ZVDSCategory>(ids.front()));
}

void CNavigatorHostWnd::OnFindInCubeSubset(std::int32_t id) {
  subset_viewer_id_ = id;
  if (const win::HWND parent = NavigatorParent(); parent != win::kNoWindow)
    CreateFind(parent, cube_);
}

void CNavigatorHostWnd::OnAdvancedSubset(std::int32_t id, const ole::Variant& nodes) {
  const std::vector<std::int32_t> ids = NodeIds(nodes);
  ZVDSCategory* category = nullptr;
  if (ids.size() == 1 && KindOfNode(ids.front(), kInvalidNodeId) == NodeKind::kCategory)
    category = ole::HandleTable::Instance().Find<ZVDSCategory>(ids.front());
  subset_viewer_id_ = id;
  if (const win::HWND parent = NavigatorParent(); parent != win::kNoWindow)
    CreateAdvanced(parent, cube_, category);
}

void CNavigatorHostWnd::OnEditSubset(std::int32_t id, std::int32_t node) {
  const NodeKind kind = KindOfNode(node, kInvalidNodeId);
  subset_viewer_id_ = id;
  const win::HWND parent = NavigatorParent();
  if (kind != NodeKind::kSubset || parent == win::kNoWindow) return;
  CSheetManager::EditSubset(parent, cube_, SetDefinitionFromID(node));
  // An edited subset the report shows changes the report's size.
  Resize();
}

void CNavigatorHostWnd::OnDeleteNodes(std::int32_t id, std::int32_t tree,
                                      const ole::Variant& nodes) {
  const std::vector<std::int32_t> ids = NodeIds(nodes);
  if (ids.empty()) return;
  const NodeKind kind = KindOfNode(ids.front(), kInvalidNodeId);
  // Only the subset viewer holds subsets; a delete in the dimension viewer must not make the
  // host address its tree as the subset viewer.
  if (tree != kNavSubsetViewerId || kind != NodeKind::kSubset) return;
  subset_viewer_id_ = tree;
  if (DeleteSetDefinition(SetDefinitionFromID(ids.front()), cube_))
    control_.DeleteNodes(id, tree, nodes);
  // The subsets deleted with their definition leave a smaller report.
  Resize();
}

void CNavigatorHostWnd::OnUndo() {
  NodeInfoList before;
  GetSetDefinitionInfo(cube_, before);
  if (undo_.size() >= 2) {
    undo_.pop_back();
    CSheetManager::operator=(*undo_.back());
    // A report without subsets comes back as its step drew it, its ranks' ordinals and order
    // included: it is laid out as it stands and only what the grid shows is drawn, so no rank
    // runs again over every row and the undo list's last entry still is the report.
    if (GetSetDefinitions().empty()) KeepLayout();
    const bool as_drawn = IsLayoutKept();
    // The restored subsets are bound and drawn anew, which may rebuild their labels: the redraw
    // is the state restored, not a step to undo, and the next step is measured from it.
    restoring_ = true;
    Redraw();
    restoring_ = false;
    if (as_drawn) {
      // The layout is the whole report: the step leaves it kept for the grid's scrolls.
      drawn_whole_ = true;
      drawn_layout_ = TakeLayout();
    } else {
      undo_.back() = Snapshot();
    }
  }
  if (!before.ids.empty())
    control_.DeleteNodes(kControlId, subset_viewer_id_, CNavigatorControl::Longs(before.ids));
  PopulateSubsetRoot(subset_viewer_id_, 0);
  Resize();
}

// ---------------------------------------------------------------------------------------------
// Dialogs, publishing and the launchers

void CNavigatorHostWnd::OnRank(std::int32_t row, std::int32_t column) {
  if (const win::HWND parent = NavigatorParent(); parent != win::kNoWindow)
    Interruptible([&] { CSheetManager::Rank(parent, column, row, cube_); });
  Resize();
}

void CNavigatorHostWnd::OnExplain(std::int32_t row, std::int32_t column) {
  std::string context, cell, currency;
  if (ExplainDataOnly(column, row, cube_, context, cell, currency) != 0) return;
  std::string filter;
  if (cube_->IsOpen()) cube_->DecodeQuery(context, filter);
  const win::HWND parent = NavigatorParent();
  if (parent == win::kNoWindow) return;
  win::ModuleStateSwitch module(kServerModule);
  DExplain dialog(Settings(), filter, cell, currency, cube_, ui::CWnd::FromHandle(parent));
  dialog.DoModal();
}

void CNavigatorHostWnd::OnConvertCurrency() {
  const win::HWND parent = NavigatorParent();
  if (parent == win::kNoWindow) return;
  win::ModuleStateSwitch module(kServerModule);
  DCurrency dialog(Settings(), cube_, this, ui::CWnd::FromHandle(parent));
  if (dialog.DoModal() == ui::IDOK) control_.SetDirty(true);
}

void CNavigatorHostWnd::OnPublishToMarqen() { CServerSheet::PublishToMarqen(cube_); }

void CNavigatorHostWnd::OnUpdateBackground() {
  if (ui::CWnd* parent = GetParent())
    parent->RedrawWindow(nullptr, ui::RDW_INVALIDATE | ui::RDW_ERASE | ui::RDW_UPDATENOW);
}

void CNavigatorHostWnd::OnHelpContext(std::int32_t help_info) {
  // The control passes a handle of the help record: its address cannot travel in 32 bits.
  const auto* info = ole::HandleTable::Instance().Find<ui::HELPINFO>(help_info);
  if (!info || info->dwContextId == 0) return;
  ServerApp().RunContextHelp(info);
}

void CNavigatorHostWnd::OnGetValtraneOnWebMenu() {
  std::string title;
  std::vector<std::string> items;
  ServerApp().GetValtraneOnWebMenu(title, items);
  control_.SetValtraneOnWebMenu(title, items);
}

void CNavigatorHostWnd::OnGetBooksForPrintingMenu() {
  std::string title;
  std::vector<std::string> items;
  ServerApp().GetBooksForPrintingMenu(title, items);
  control_.SetBooksForPrintingMenu(title, items);
}
