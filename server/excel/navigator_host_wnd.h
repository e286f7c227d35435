// The server's side of the navigator: a hidden child window that creates the navigator control as
// its child, and a sheet of the crosstab engine whose "worksheet" is the control's grid. The
// control runs its own modal dialog and asks for everything through events; the host answers them
// with the sheet engine and renders the changed crosstab into the part of the grid on view.
//
// Grid positions count from 0: the row labels take the columns from 0, the column labels the rows
// from 0, and the data cells start at (GetYStart's row, GetXStart's column).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ole/handle_table.h"
#include "ole/variant.h"
#include "server/excel/navigator_control.h"
#include "server/excel/server_sheet.h"
#include "ui/wnd.h"

class CNavigatorEventSink;
class CUndoSheet;
class CWorkbookCube;

class CNavigatorHostWnd : public ui::CWnd, public CServerSheet {
public:
  // The control's id under the host, which it passes back as the first argument of events.
  static constexpr std::int32_t kControlId = 1011;

  CNavigatorHostWnd(CWorkbookCube* cube, const Limits& limits);
  ~CNavigatorHostWnd() override;

  // Makes the hidden host window under `parent` and the control in it, initialised with the cube
  // and the host as the roots of its trees. REGDB_E_CLASSNOTREG when no navigator control is
  // registered; nothing is left made on failure.
  ole::HRESULT Create(win::HWND parent, int id);
  // Runs the navigator's dialog: 1 place on the current worksheet, 99 on a new one, 2 cancel.
  std::int32_t DoModal();

  // The crosstab cells the grid shows; none when the grid shows no cell of the crosstab.
  std::optional<CellRect> GetVisibleRect();
  // The undo snapshots, oldest first.
  std::size_t UndoDepth() const { return undo_.size(); }
  ole::Handle GetHandle() const { return handle_.handle(); }

  // The worksheet operations, against the control's grid.
  std::int16_t SetSheet(ole::Dispatch*) override { return 0; }
  std::int16_t ClearSheet() override;
  bool Validate() override { return true; }
  bool GetXStart(std::int32_t& row, std::int32_t& column) override;
  bool GetYStart(std::int32_t& row, std::int32_t& column) override;
  void DisplayQueryContext(ZVDSCube*) override {}
  bool ScreenUpdating(bool) override { return true; }
  bool IsProtected() override { return false; }
  // The grid shows a part of the report at a time, from the layout kept between steps.
  bool LaysOutWholeUpdates() const override { return true; }
  bool ProtectSheet(bool, bool&) override { return true; }
  void UpdateUnDo() override;
  std::int16_t UpDate(ZVDSCube* cube, const CellRect* range, bool localise) override;
  void WriteOutLabel(bool last_level, std::int32_t column, std::int32_t row, std::int32_t last_row,
                     std::int32_t last_column, std::int32_t block_column, std::int32_t block_row,
                     const std::string& cube_title, CLabelNode* label, ZVDSCube* cube,
                     ole::SafeArray& labels, bool localise) override;
  void AutoSizeCols(std::int32_t, std::int32_t) override {}
  void WriteOutLabelSafeArray(std::int32_t block_row, std::int32_t block_column,
                              std::int32_t first_row, std::int32_t first_column,
                              std::int32_t end_row, std::int32_t end_column,
                              const ole::SafeArray& labels, bool column_axis) override;
  void SetStatusBar(const char*) override {}
  void WriteOutData(const std::vector<ZVDS_RESULT>&) override {}
  void WriteOutZVQ(const std::vector<CResult>& values, const std::vector<std::string>& formulas,
                   const CellRect* range, bool localise) override;
  void GetQueryRange(bool visible, std::int32_t& first_row, std::int32_t& first_column,
                     std::int32_t& end_row, std::int32_t& end_column) override;
  void GetLabelRange(bool visible, std::int32_t& first_row, std::int32_t& first_column,
                     std::int32_t& end_row, std::int32_t& end_column) override;
  void ApplyXLabelFormats(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                          std::int32_t, const std::vector<std::string>&) override {}
  void ApplyYLabelFormats(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                          std::int32_t, const std::vector<std::string>&) override {}
  void ApplyIndent(std::int32_t, const std::string&) override {}
  void ClearYLabelFormats() override {}
  void SetGridlines() override {}
  void SetSheetDirty(bool dirty) override;
  OPTIONS DeleteBreakAbortSubsets() override;
  void DisplayFindWarning() override;
  // The grid shows its cells in the worksheet's number formats.
  std::string FormatForXl(const std::string& format) override;
  void OnAddSet(CSetDefinition* subset) override;
  void OnRefreshSet(CSetDefinition* subset) override;
  bool IsWorksheet(ole::Dispatch*) override { return false; }
  ole::Dispatch* GetWorksheetDispatch() override { return nullptr; }

  // The answers to the control's events (navigator_host_events.cpp), by the events' names.
  void OnGetChildren(std::int32_t id1, std::int32_t id2, std::int32_t node);
  void OnGetFamily(std::int32_t id1, std::int32_t id2, std::int32_t node);
  void OnGetSiblings(std::int32_t id1, std::int32_t id2, std::int32_t node);
  void OnGetParents(std::int32_t id1, std::int32_t id2, std::int32_t node);
  void OnContextChange(std::int32_t node);
  void OnDragOverGrid(std::int32_t row, std::int32_t column, const ole::Variant& region,
                      const ole::Variant& drop_types);
  void OnCursorCellChange(std::int32_t id, std::int32_t row, std::int32_t column);
  void OnLoadContext(std::int32_t id1, std::int32_t node);
  // The answer to an event of the control. One that may change the report drops a kept layout
  // before and after it: only the grid's own requests between steps keep one (OnGetData).
  void AnswerEvent(bool changes_report, const std::function<void()>& answer);
  void OnGetData();
  void OnDrill(std::int32_t row, std::int32_t column);
  void OnDropOnGrid(std::int32_t source, std::int32_t row, std::int32_t column,
                    std::int32_t drop_type, const ole::Variant& nodes);
  void OnVerifyAction(std::int32_t row, std::int32_t column, std::int32_t action,
                      const ole::Variant& result);
  // Hide selected (true) or unselected, delete categories, delete levels: a selection each.
  void OnHideRange(bool selected, const CellRect& selection);
  void OnDeleteCategories(const CellRect& selection);
  void OnDeleteLevels(std::int32_t top, std::int32_t left);
  void OnUnhide();
  void OnDrillToLowest(std::int32_t row, std::int32_t column);
  void OnTranspose();
  void OnSuppressZeros(std::int32_t mode);
  void OnParentageSubset(std::int32_t id, const ole::Variant& nodes);
  void OnFindInCubeSubset(std::int32_t id);
  void OnAdvancedSubset(std::int32_t id, const ole::Variant& nodes);
  void OnGetNodeInfo(std::int32_t node, const ole::Variant& text, const ole::Variant& flags);
  void OnRank(std::int32_t row, std::int32_t column);
  void OnEditSubset(std::int32_t id, std::int32_t node);
  void OnDeleteNodes(std::int32_t id, std::int32_t tree, const ole::Variant& nodes);
  void OnUndo();
  void OnDeleteSubset(std::int32_t row, std::int32_t column);
  void OnExplain(std::int32_t row, std::int32_t column);
  void OnConvertCurrency();
  void OnPublishToMarqen();
  void OnUpdateBackground();
  void OnHelpContext(std::int32_t help_info);
  void OnGetColWidth();
  void OnCanReturn(const ole::Variant& can);
  void OnGetValtraneOnWebMenu();
  void OnGetBooksForPrintingMenu();

private:
  // What a node id from the control names.
  enum class NodeKind { kCube, kCategory, kSubsetRoot, kSubset };
  // The kind of the live object the id names; raises the automation exception 3 with `text`
  // when it names none.
  NodeKind KindOfNode(std::int32_t id, const char* text);
  // The navigator's dialog window, the parent of the host's dialogs; none while it is not shown.
  win::HWND NavigatorParent();

  // The common steps of the answers.
  std::int16_t Redraw();
  void Resize();
  // An undo snapshot of the crosstab as it stands.
  std::unique_ptr<CUndoSheet> Snapshot();
  // Runs a step that changes the report; one that Ctrl-C stopped leaves the report as it was
  // before it, shown whole, and the request standing for whoever reports the step.
  void Interruptible(const std::function<void()>& step);
  // Draws the report as it stands after Ctrl-C stopped a drawing of it, and takes the request
  // again.
  void RedrawWhole();
  // Sends a tree answer of the engine when its status is 0.
  void SendTree(std::int32_t status, std::int32_t id1, std::int32_t id2, std::int32_t node,
                const NodeInfoList& nodes);
  // The cube's dimensions, the root's children in the dimension viewer.
  NodeInfoList CubeDimensions();
  // The subsets of the sheet, the subset viewer root's children.
  void PopulateSubsetRoot(std::int32_t id1, std::int32_t id2);
  // The allowed drop types over a label of one axis.
  std::int32_t LabelDropTypes(int axis, CLabelNode* label);
  // The data block of the visible cells as leaf indices, ends exclusive.
  void VisibleDataBlock(std::int32_t& first_row, std::int32_t& first_column, std::int32_t& end_row,
                        std::int32_t& end_column);
  // How a worksheet formats the data cells along one leaf: in the format of the leaf's own
  // measure (the worksheet's, empty for none), or as a percentile's.
  struct LeafLook {
    std::string format;
    bool percentile = false;
  };
  // The looks of an axis's shown leaves `first` to `end` (not included).
  std::vector<LeafLook> LeafLooks(int axis, std::int32_t first, std::int32_t end);
  // The number format a worksheet gives the data cell of a row leaf and a column leaf; the
  // sheet's measure format is `measure_format`.
  static std::string_view DataCellFormat(const LeafLook& row, const LeafLook& column,
                                         std::string_view measure_format);
  // Sends the grid cells (top, left) onward that the viewport shows, `cell` giving each text.
  template <class CellText>
  void SendCells(const CellRect& cells, CellText cell);

  CNavigatorControl control_;
  CWorkbookCube* cube_;
  std::int32_t subset_viewer_id_ = 0;
  std::int32_t undo_limit_ = 0;
  std::vector<std::unique_ptr<CUndoSheet>> undo_;
  // While a redraw is no step of its own: Undo's of the state it restored, the grid's of what it
  // shows.
  bool restoring_ = false;
  // The events that may change the report being answered now.
  std::int32_t changing_ = 0;
  // Whether the last update of the step being answered drew the whole report anew: its subsets
  // and ranks are made for the report as it stands, so the step's end keeps that layout for the
  // grid instead of leaving its first request to make them all again.
  bool drawn_whole_ = false;
  // The layout that drawing made (a whole update lays the report out), set aside until the step
  // ends: the step may change the report again and draw it anew, which its layout must not
  // answer.
  std::unique_ptr<LaidOutAxes> drawn_layout_;
  ole::Ref<CNavigatorEventSink> sink_;
  ole::HandleRegistration<CNavigatorHostWnd> handle_{this};
};
