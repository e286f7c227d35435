// The crosstab sheet engine: lays one crosstab onto one worksheet. It derives from the label
// manager, which owns the two label axes, and adds what a crosstab on a sheet needs: the sheet's
// property word, the sizes of the two label blocks, the filter context, a cache of cell results
// for query formulas, the numbers that name label paths in filter queries and a deployment
// record.
//
// The engine never touches a worksheet itself. Every action on the sheet (clearing it, writing
// labels and values, formatting, protection, recalculation, the status bar, message boxes) goes
// through one of the virtual worksheet operations below, which the worksheet writers implement;
// CUndoSheet answers them all with nothing.
//
// Worksheet coordinates are rows and columns counted from 1. Leaf indices along an axis count
// from 0, and the two axes go with their suppression bits: the column axis (X) with
// SuppressColumns, the row axis (Y) with SuppressRows.
//
// The engine's parts: the object and its accessors (sheet_manager.cpp), the update cycle
// (sheet_update.cpp), cell keys and retrieval (sheet_retrieval.cpp), labels and query formulas
// (sheet_labels.cpp), the currencies and contexts of cells (sheet_context.cpp), ranking
// (sheet_ranking.cpp), the subset list (sheet_subsets.cpp) and range texts (sheet_ranges.cpp).
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/cell_range.h"
#include "common/cell_result.h"
#include "nodes/cube/deployment.h"
#include "nodes/cube/query_context.h"
#include "nodes/labels/label_manager.h"
#include "nodes/labels/rank_definition.h"
#include "nodes/sets/set_definition.h"
#include "nodes/sheet/kept_rank_cells.h"
#include "nodes/sheet/rank_list.h"
#include "win/types.h"

namespace ole {
class Dispatch;
class SafeArray;
}  // namespace ole

class CFindSetDefinition;
class ZVDSCategory;
class ZVDSCube;

class CSheetManager : public CLabelManager {
public:
  // The property word.
  enum PROPERTY : std::uint32_t {
    kAutoUpdate = 0x001,       // the crosstab is updated after every edit
    kAutoUpdateCats = 0x002,   // the axes' categories are refreshed before an update
    kSuppressRows = 0x004,     // rows the data server finds suppressible are left out
    kSuppressColumns = 0x008,  // the same for columns
    kFormatMeasures = 0x010,   // measure formats are applied to labels and cells
    kFormatBorders = 0x020,    // label borders and gridlines are drawn
    kIndent = 0x040,           // a single-level row axis is indented by parentage
    kQueriesProperty = 0x080,  // data cells receive query formulas instead of values
    kBoldDrillUp = 0x100,      // labels that can be drilled up are bold
    kDisplayContext = 0x200,   // the filter context is shown on the sheet
  };

  // The axes as the label manager numbers them.
  static constexpr int kRowAxis = 0;
  static constexpr int kColumnAxis = 1;

  // Cell results by cell key (a cell's label key followed by its currency code).
  using ResultMap = std::unordered_map<std::string, CResult>;

  // A sheet with two empty axes, every property clear and the cube's default filter context.
  explicit CSheetManager(ZVDSCube* cube = nullptr);
  ~CSheetManager() override;
  CSheetManager(const CSheetManager&) = delete;

  // Copies the axes, block sizes, properties (this sheet keeps its own QueriesProperty bit),
  // filter context, subset list and counter, and deployment (when `other` has one). The result
  // map, the member numbers, the updated flag and the options state stay this sheet's.
  CSheetManager& operator=(CSheetManager& other);
  // The suppression bits, the filter contexts, the subset lists (kind and content, position by
  // position) and the axes; nothing else takes part.
  bool operator==(CSheetManager& other);
  // Hands `other`'s crosstab over to this sheet: its axes, result map and subsets move here, the
  // rest is copied as by operator=.
  void TakeSheet(CSheetManager* other);
  // The result map becomes a copy of `from`.
  void CopyResultMap(const ResultMap& from);
  void ClearResultMap();
  const ResultMap& GetResultMap() const { return results_; }
  // The cells the ranks asked at the last update are not to answer another: a value they were
  // answered with may have changed (a display currency chosen).
  void ForgetKeptRankCells() { kept_rank_cells_.Clear(); }

  // With `build`, puts the cube's first two dimensions on the empty axes.
  virtual std::int16_t Init(ZVDSCube* cube, bool build);

  // Properties.

  std::int32_t GetProperties() const { return static_cast<std::int32_t>(properties_); }
  // Replaces the word; no label's suppressed mark changes.
  void SetProperties(std::int32_t properties) {
    properties_ = static_cast<std::uint32_t>(properties);
  }
  bool GetProperty(PROPERTY bit) const { return (properties_ & bit) != 0; }
  void SetProperty(PROPERTY bit, bool on) {
    properties_ = on ? properties_ | bit : properties_ & ~bit;
  }
  bool GetSuppressRows() const { return GetProperty(kSuppressRows); }
  bool GetSuppressColumns() const { return GetProperty(kSuppressColumns); }
  // Clearing a suppression also clears the suppressed marks of the axis's root and first level
  // (deeper marks are set afresh by the next retrieval). Always 0.
  std::int16_t SetSuppressRows(bool suppress) { return SetSuppression(kSuppressRows, 0, suppress); }
  std::int16_t SetSuppressColumns(bool suppress) {
    return SetSuppression(kSuppressColumns, 1, suppress);
  }
  bool GetAutoUpdate() const { return GetProperty(kAutoUpdate); }
  void SetAutoUpdate(bool on) { SetProperty(kAutoUpdate, on); }
  bool GetAutoUpdateCats() const { return GetProperty(kAutoUpdateCats); }
  void SetAutoUpdateCats(bool on) { SetProperty(kAutoUpdateCats, on); }
  bool GetFormatMeasures() const { return GetProperty(kFormatMeasures); }
  void SetFormatMeasures(bool on) { SetProperty(kFormatMeasures, on); }
  bool GetFormatBorders() const { return GetProperty(kFormatBorders); }
  void SetFormatBorders(bool on) { SetProperty(kFormatBorders, on); }
  bool GetIndent() const { return GetProperty(kIndent); }
  void SetIndent(bool on) { SetProperty(kIndent, on); }
  bool GetQueriesProperty() const { return GetProperty(kQueriesProperty); }
  void SetQueriesProperty(bool on) { SetProperty(kQueriesProperty, on); }
  bool GetBoldDrillUp() const { return GetProperty(kBoldDrillUp); }
  void SetBoldDrillUp(bool on) { SetProperty(kBoldDrillUp, on); }
  bool GetDisplayContext() const { return GetProperty(kDisplayContext); }
  void SetDisplayContext(bool on) { SetProperty(kDisplayContext, on); }

  // Other state.

  // The column-label block is xNumColumns wide and xNumRows high; the row-label block is
  // yNumColumns wide and yNumRows high.
  std::int32_t GetxNumColumns() const { return x_num_columns_; }
  std::int32_t GetxNumRows() const { return x_num_rows_; }
  std::int32_t GetyNumColumns() const { return y_num_columns_; }
  std::int32_t GetyNumRows() const { return y_num_rows_; }
  CQueryContext* GetPointerToQueryContext() { return &context_; }
  bool IsUpdated() const { return updated_; }
  bool GetOptionsState() const { return options_state_; }
  void SetOptionsState(bool state) { options_state_ = state; }
  const std::string& GetNewsItemId() const { return news_item_id_; }
  void SetNewsItemId(std::string id) { news_item_id_ = std::move(id); }
  // Null until the host fills one in.
  CDeployment* GetDeployment() const { return deployment_.get(); }
  void SetDeployment(std::unique_ptr<CDeployment> deployment) {
    deployment_ = std::move(deployment);
  }

  // Crosstab size: leaves counted with the axis's suppression bit, levels of the other axis.

  // The leaves of an axis (1 the column axis, 0 the row axis), counting unsuppressed ones only
  // with `suppress`; 0 for an axis without labels.
  std::int32_t AxisLeafCount(int axis, bool suppress) const {
    return AxisLeafCountUpTo(axis, suppress, std::numeric_limits<std::int32_t>::max());
  }
  // AxisLeafCount counted no further than `limit` leaves: the count when it is less, else at
  // least `limit`.
  std::int32_t AxisLeafCountUpTo(int axis, bool suppress, std::int32_t limit) const;

  // A kept layout: both axes as they are laid out now, each shown leaf with the labels above it,
  // its path text and category path. While it is kept, an update draws only what the writer's
  // ranges ask for (no subset is rebuilt, no rank run again) and every count, position and leaf
  // list of the axes is read from it, so that drawing a part of a big crosstab costs what that
  // part shows. Whoever keeps it must know that nothing changes the axes, the context or the
  // properties until ForgetLayout (the navigator keeps it between two of its steps). The leaves
  // of a suppressed axis are those the last update left unsuppressed, and its data block is
  // asked for as that of an axis without suppression. Nothing is kept when the axes cannot be
  // walked.
  void KeepLayout();
  void ForgetLayout() { laid_out_.reset(); }
  bool IsLayoutKept() const { return laid_out_ != nullptr; }
  // The kept layout taken out of the sheet (which then keeps none), and given back: for whoever
  // knows that nothing changed the axes, the context or the properties in between.
  struct LaidOutAxes;
  std::unique_ptr<LaidOutAxes> TakeLayout() { return std::move(laid_out_); }
  void RestoreLayout(std::unique_ptr<LaidOutAxes> layout) { laid_out_ = std::move(layout); }
  // Whether a whole update lays the report out as soon as it is ranked, when the retrieval will
  // change none of its labels (no axis is suppressed): the retrieval and the label writer then
  // read the layout, and walk only what the sheet's ranges ask for, and the layout stays kept.
  // For a sheet that shows a part of the crosstab at a time and keeps its layout between
  // drawings; a worksheet, written whole, does not.
  virtual bool LaysOutWholeUpdates() const { return false; }
  // The label-block sizes from the axes as they are now.
  void SetCrossTabParams();
  std::int32_t GetCrosstabCols();
  std::int32_t GetCrosstabRows() {
    return CrosstabRowsUpTo(std::numeric_limits<std::int32_t>::max());
  }
  // GetCrosstabRows, its leaves counted no further than `limit` rows: the count when it is less,
  // else at least `limit`.
  std::int32_t CrosstabRowsUpTo(std::int32_t limit);

  // The update cycle.

  // Lays the crosstab out on the worksheet: the whole of it, or only the data cells and labels
  // inside `range`. `localise` writes formulas in the user's locale form. 0 when the crosstab was
  // written; otherwise the worksheet is left as it was found (protection, recalculation, screen
  // updating, status bar) and the failure has been shown.
  virtual std::int16_t UpDate(ZVDSCube* cube, const CellRect* range, bool localise);
  // Refreshes the axes' categories from the cube when AutoUpdateCats is set. 3 when a refresh
  // failed.
  std::int16_t AutoUpdateCats(ZVDSCube* cube);
  // Puts the category into the filter context; the result map empties.
  std::int16_t SetInQueryContext(ZVDSCategory* category, ZVDSCube* cube);
  // Rebinds the filter context to the cube; the result map stays.
  std::int16_t UpdateQueryContext(ZVDSCube* cube);
  // The three operations the cube calls on each of its sheets (virtual, so that a sheet of the
  // cube's own tests can stand in):
  // Answers a query formula from the result map: 0 with the result copied, 3 when `context`
  // differs from the sheet's encoded context or the map holds no such cell.
  virtual std::int16_t ZVQ(const std::string& context, const std::string& label_key,
                           const std::string& currency, CResult* result) const;
  // Before the cube drops its category tree (to open again, refresh or switch): the subset
  // definitions, the filter context and the ranks' contexts keep their codes and let go of the
  // categories, and a kept layout is forgotten, so that nothing points into the dropped tree.
  virtual void ReleaseCategories();
  // After the cube was reopened or changed: the result map emptied, the subset definitions bound
  // to the cube anew and their members asked for again, the axes' categories found anew, then
  // the filter context rebound. 3 when the cube is not open.
  virtual std::int16_t UpdateFromCube(ZVDSCube* cube);

  // Query formulas.

  // The "=ZVQuery(" formula of one cell whose result the map holds.
  virtual std::string GetZVQ(const std::string& cube_title, const std::string& context,
                             const std::string& label_key, const std::string& currency,
                             bool localise);

  // Cells of the crosstab.

  // Where a worksheet cell lies in the crosstab as last written.
  enum REGION : std::int32_t {
    kOutside = 0,
    kColumnLabels = 1,
    kRowLabels = 2,
    kDataCells = 3,
  };
  std::int32_t GetRegion(std::int32_t column, std::int32_t row);
  // The label at a position of an axis (1 the column axis, 0 the row axis), leaves counted with
  // the axis's suppression bit; null when there is none.
  CLabelNode* AxisLabelAt(int axis, std::int32_t level, std::int32_t index);
  // The label of a label-block cell (region 1 or 2) with its level and leaf index; null, and
  // nothing set, for a cell of another region or one without a label.
  CLabelNode* LabelAtCell(std::int32_t column, std::int32_t row, int& axis, std::int32_t& level,
                          std::int32_t& index);

  // Currencies and contexts of cells.

  // Three-way choice of a cell's currency code from its column leaf's, its row leaf's and the
  // context's.
  static std::string ChooseCurrency(const std::string& column, const std::string& row,
                                    const std::string& context);
  // Puts the first `count` IDs (taken as an unsigned 16-bit number) in descending order with
  // each value once at the front, and ends them with 0 at the number of distinct values (at the
  // last place when every value differs). Answers 0; an empty list is left as it is.
  static std::int16_t OrderQuery(std::uint32_t* ids, std::int32_t count);
  // The currency code of each label's data cells, and the sheet's own (the display currency of
  // the context's measure, else the cube's default) to `sheet_code` when given.
  std::int16_t GetCurrencyCodes(ZVDSCube* cube, const NodeArray& labels,
                                std::vector<std::string>& codes, std::string* sheet_code);

  // Editing.
  //
  // Commands on worksheet cells as the server passes them: most take the cell as (column, row);
  // CanDelete, CanDrillDown and DrillToLeaf take it as (row, column). A command that changes the
  // layout marks the sheet changed and updates the whole crosstab.

  // One label of a selection and its level.
  struct LevelNodeStruct {
    std::int32_t level = 0;
    CLabelNode* label = nullptr;
  };
  using LevelNodes = std::vector<LevelNodeStruct>;

  bool CanDelete(std::int32_t row, std::int32_t column);
  // Whether the label of a label-block cell, or either label of a data cell, can be drilled down.
  bool CanDrillDown(std::int32_t row, std::int32_t column, ZVDSCube* cube);
  // The same for drilling up.
  bool CanDrillUp(std::int32_t column, std::int32_t row, ZVDSCube* cube);
  // Whether categories may be dropped in the way `kind` says on the label of a label-block cell;
  // false for any other cell and for a position without a label.
  bool CanDrop(std::int32_t column, std::int32_t row, std::int32_t kind);
  // Whether either axis has a hidden label.
  bool CanUnhide();
  // Drills the label of a label-block cell (or both labels of a data cell) down, or up when it is
  // drilled down in place.
  std::int16_t Drill(std::int32_t column, std::int32_t row, ZVDSCube* cube);
  // Both labels of a data cell; 3 when neither could be drilled.
  std::int16_t DrillData(std::int32_t column, std::int32_t row, ZVDSCube* cube);
  // Drills down to the leaf categories.
  std::int16_t DrillToLeaf(std::int32_t row, std::int32_t column, ZVDSCube* cube);
  std::int16_t DrillDataToLeaf(std::int32_t row, std::int32_t column, ZVDSCube* cube);
  // Deletes the level of the cell's label (both deepest levels for a data cell); 3 outside the
  // crosstab.
  std::int16_t DeleteLevel(std::int32_t column, std::int32_t row, ZVDSCube* cube);
  std::int16_t DeleteDataLevelsAt(std::int32_t column, std::int32_t row, ZVDSCube* cube);
  // Hides the cell's label (both labels of a data cell) wherever it occurs.
  std::int16_t HideSelection(std::int32_t column, std::int32_t row, ZVDSCube* cube);
  std::int16_t HideSelData(std::int32_t column, std::int32_t row);
  // Hides every other label of the label's level.
  std::int16_t HideUnSelection(std::int32_t column, std::int32_t row, ZVDSCube* cube);
  std::int16_t HideUnSelData(std::int32_t column, std::int32_t row);
  // Shows every label of both axes.
  void UnHide(ZVDSCube* cube);
  // Inserts the dropped cube categories at the label of the cell, as `kind` says. 3 when the
  // first node belongs to no cube; otherwise the crosstab is updated and 0 answered.
  std::int16_t DropOnto(std::int32_t kind, std::int32_t column, std::int32_t row,
                        const NodeArray& nodes);
  // The labels of the cells of `range`, column by column, each column top to bottom (a data cell
  // gives its deepest column and row labels); with `common` followed by their common labels.
  // kStatusInterrupted when Ctrl-C stopped it, with part of them.
  std::int16_t GetSelectedNodes(const CellRect& range, ZVDSCube* cube, LevelNodes& column_labels,
                                LevelNodes& row_labels, bool common);
  std::int16_t HideSelectionRange(const CellRect& range, ZVDSCube* cube);
  // Hides every label of an axis but the selected ones (with their common labels and ancestors).
  std::int16_t HideUnSelectionRange(const CellRect& range, ZVDSCube* cube);
  // Deletes the labels of the range, deepest first, and the levels left with dummies only.
  std::int16_t DeleteCategoryRange(const CellRect& range, ZVDSCube* cube);
  // The part of the range inside the crosstab's cells; none when they do not meet. (A sheet whose
  // crosstab starts at row 0 and column 0 has a real cell (0, 0), so no rectangle can stand for
  // "none".)
  std::optional<CellRect> ClipToCrossTabRect(const CellRect& range);
  // Subsets on the axes: whether the label of a cell (either label of a data cell) is a subset
  // member, and deleting its subset (the crosstab is updated, not marked changed).
  bool CanDeleteSubset(std::int32_t row, std::int32_t column);
  std::int16_t DeleteSubset(std::int32_t column, std::int32_t row, ZVDSCube* cube);
  // Inserts the subset at the label of the cell as `kind` says. 3 without a subset or cube, or
  // for a kind that inserts nothing there; the label manager's status when the insert failed.
  std::int16_t DropOnto(std::int32_t kind, std::int32_t column, std::int32_t row,
                        CSetDefinition* subset, ZVDSCube* cube);
  // Whether the node, or a node below it, is a subset node neither hidden nor suppressed.
  static bool ContainsSubset(BaseTypeNode* node);
  // Whether the axis's first and last level-0 labels are one subset's node.
  static bool AxisContainsSingleSubset(CLabelRoot* root);
  // Whether a cell of the range stands for a subset member.
  bool RangeContainsSubsets(const CellRect& range);
  // Breaks every subset the range touches into plain labels (every instance on the level of a
  // common one); the caller has asked the user.
  std::int16_t BreakSubsetRange(const CellRect& range);

  // Navigation.
  //
  // The category nodes of the sheet's cube travel as node IDs (ZVDSCategory::GetNodeID). A
  // query given an ID that names no live category of the sheet's cube raises the automation
  // exception "Invalid node ID (pointer)." (code 3) and changes nothing.

  // The flags of a node in a navigation answer.
  enum NODE_FLAG : std::int32_t {
    kInContext = 0x01,       // in the sheet's filter context
    kDirectParent = 0x02,    // the direct parent of the node asked about
    kManyParents = 0x04,     // more than one parent in the cube
    kNonRollup = 0x08,       // an alternate drill path
    kCalculated = 0x10,      // a calculated category
    kHasSiblings = 0x20,     // its parent has more than one child
    kHasChildren = 0x40,     // it has children (asking may load them)
    kBelowDimension = 0x80,  // not a dimension's top node
  };
  // The nodes of one answer, each with its ID, title and flags, in the same order.
  struct NodeInfoList {
    std::vector<std::int32_t> ids;
    std::vector<std::string> titles;
    std::vector<std::int32_t> flags;
  };
  // The node's title and flags (either may be left out). 0.
  std::int32_t GetNodeInfo(std::int32_t id, std::string* title, std::int32_t* flags);
  // The filter context's categories in slot order, the measure last, each flagged kInContext.
  std::int32_t GetContextInfo(NodeInfoList& nodes);
  // Whether the node only stands in, in the filter context, for a category the cube lost: the
  // filter line's popup then offers it like any other entry, as it is not what the place shows.
  bool StandsInForLostCategory(std::int32_t id) const;
  // The node's ancestors from its dimension's top node down to its parent (kDirectParent).
  std::int32_t GetAncestors(std::int32_t id, NodeInfoList& nodes);
  std::int32_t GetChildren(std::int32_t id, NodeInfoList& nodes);
  // The node's parent; with `alternates` instead every other parent the cube lists for it. Only
  // the flags kManyParents and kNonRollup are given.
  std::int32_t GetParents(std::int32_t id, bool alternates, NodeInfoList& nodes);
  // The children of the node's parent, the node itself only with `include_self`.
  std::int32_t GetSiblings(std::int32_t id, NodeInfoList& nodes, bool include_self);

  // The categories a label stands for, from the label up to its axis root: measures go to
  // `measure` (the nearest wins), the others are appended to `categories` once each. 0.
  std::int32_t GetLabelIDs(CLabelNode* label, ZVDSCube* cube,
                           std::vector<ZVDSCategory*>& categories, ZVDSCategory*& measure);
  // The categories that define a worksheet cell, one per dimension: the context's for the
  // dimensions the cell's labels leave open, then the labels'; the measure apart (0xFFFFFFFF
  // when there is none). A cell outside the crosstab gives the context alone. 0.
  std::int16_t GetCellContextNodes(std::int32_t column, std::int32_t row, ZVDSCube* cube,
                                   std::vector<ZVDSCategory*>& categories,
                                   std::uint32_t& measure_id, std::string& measure_code);
  // The same as category IDs followed by 0.
  std::int32_t GetCellContext(std::int32_t column, std::int32_t row, ZVDSCube* cube,
                              std::vector<std::uint32_t>& ids, std::uint32_t& measure_id,
                              std::string& measure_code);

  // The subset list.
  //
  // The sheet owns the subset definitions made for it, in insertion order: parentage, find, value
  // and advanced subsets. The navigator names a definition by its handle (GetHandle), which the
  // sheet accepts only while the definition is in its list. Value restrictions are left out of
  // the navigator's lists.

  // The flags of a subset in the navigator's lists (GetSetFlags) and of its members
  // (GetSetResultInfo).
  enum SET_FLAG : std::int32_t {
    kSetHasResults = 0x0040,
    kSheetHasSubsets = 0x0020,
    kParentageSet = 0x0400,
    kFindSet = 0x0200,
    kAdvancedSet = 0x0100,
    kSetShown = 0x1000,
    kMemberHasChildren = 0x0800,
    kMemberCalculated = 0x0010,
  };

  CSetArray& GetSetDefinitions() { return set_list_; }
  std::int32_t GetSubsetCounter() const { return subset_counter_; }
  // The definition a handle names while it is in the list; null for any other value.
  CSetDefinition* SetDefinitionFromID(std::int32_t id);
  // Deletes every definition.
  void ClearSetList();
  // The list becomes safe copies of `other`'s definitions, the advanced subsets among them
  // working in this list and the find subsets used by the copies instead.
  void CopySetArray(const CSheetManager& other);
  // Asks the host to show every definition but the value restrictions again.
  void CheckSetDefinitions() override;
  // An untitled definition takes its alias (or "Subset 1") as title and alias, numbered on while
  // another definition of the list has that title.
  void EnsureSetTitleUnique(CSetDefinition* definition);
  void EnsureSetTitleUnique(std::int32_t index);
  // "Subset n" with the counter increased.
  std::string GetDfltAdvSetTitle();
  // A new subset of each kind, edited in the subset dialog and kept (and announced) when the user
  // accepts it. CreateAdvanced answers 0 whatever the dialog answered.
  CSetDefinition::SET_STATUS CreateParentage(win::HWND parent, ZVDSCategory* category);
  CSetDefinition::SET_STATUS CreateFind(win::HWND parent, ZVDSCube* cube);
  CSetDefinition::SET_STATUS CreateAdvanced(win::HWND parent, ZVDSCube* cube,
                                            ZVDSCategory* category);
  // Runs the subset dialog on the definition; when the user accepts, every place the sheet shows
  // it (and, for a find subset, the advanced subsets using it) is rebuilt and the crosstab
  // updated. The dialog's status; 64 without a definition.
  CSetDefinition::SET_STATUS EditSubset(win::HWND parent, ZVDSCube* cube,
                                        CSetDefinition* definition);
  // Appends a copy under a unique title; an advanced subset given is then emptied for the next
  // one. 64 without a definition.
  CSetDefinition::SET_STATUS SaveSubset(CSetDefinition* definition);
  // Removes the definition after asking what becomes of the places that show it (deleted or
  // broken into plain labels). A find subset used by an advanced subset stays. True when removed.
  bool DeleteSetDefinition(CSetDefinition* definition, ZVDSCube* cube);
  // Appends the subset nodes of both axes titled `title` (every one for an empty title).
  void GetSetNodePtrs(NodeArray& nodes, const std::string& title);
  // Rebuilds every instance titled `title` from the definition, then squares the axes.
  bool UpdateSetsInSheet(const std::string& title, CSetDefinition* definition, ZVDSCube* cube);
  // Rebuilds the advanced subsets that use the find subset; updates the crosstab when any was.
  void UpdateAdvSetsWhichUse(CFindSetDefinition* find, ZVDSCube* cube);
  void UpdateAllSubsetsInReport(ZVDSCube* cube);
  // The SET_FLAG word of a definition (evaluated first when a cube is given). 0.
  std::int32_t GetSetFlags(ZVDSCube* cube, CSetDefinition* definition, std::int32_t* flags);
  // Handle, title and flags of every definition but the value restrictions. 0.
  std::int32_t GetSetDefinitionInfo(ZVDSCube* cube, NodeInfoList& subsets);
  // Node ID, title and flags of each member of the evaluated definition. 0.
  std::int32_t GetSetResultInfo(ZVDSCube* cube, CSetDefinition* definition, NodeInfoList& members);
  // Step of the update cycle: binds the definitions not yet bound to the open cube and rebuilds
  // those bound anew or changed; then the definitions are shown again.
  void UpdateSets(ZVDSCube* cube);

  // Range texts.
  //
  // Selections arrive as R1C1 texts ("R5C3", "R2C1:R4C6", "R7", "C2:C4", parts joined by ","). A
  // text from outside is refused whole when a part is malformed or names a row or column outside
  // the worksheet; nothing is appended then.

  // A cell of one reference; -1 where the reference names no row or no column.
  struct CellPoint {
    std::int32_t column = -1;
    std::int32_t row = -1;
  };
  // One reference ("R5C3", "R5", "C3"); false when it is malformed or out of the worksheet.
  bool ConvertRangeToRect(const std::string& reference, CellPoint& point);
  // One range of one or two references; whole rows and columns reach from the label blocks to
  // the worksheet's limits.
  bool ParseR1C1RangeString(const std::string& range, CellRect& rect);
  // Appends a rectangle per part; false, nothing appended, when a part is refused.
  bool ParseR1C1MultiRangeString(const std::string& text, std::vector<CellRect>& rects);

  // Explanation.

  // The texts that explain a worksheet cell: the sheet's encoded filter context, the titles of
  // the cell's labels and its currency code. 3, nothing filled, for a cell outside the crosstab.
  std::int32_t ExplainDataOnly(std::int32_t column, std::int32_t row, ZVDSCube* cube,
                               std::string& context, std::string& labels, std::string& currency);
  // Has the data server write the sub-cube of the sheet's filter context to `file_name`; its
  // status.
  std::int16_t SaveSubCube(const std::string& file_name, ZVDSCube* cube);

  // Worksheet operations, implemented by the worksheet writers.

  // Binds the writer to its worksheet; 0 on success.
  virtual std::int16_t SetSheet(ole::Dispatch* worksheet) = 0;
  // Clears the cells of the previous crosstab before a full rewrite.
  virtual std::int16_t ClearSheet() = 0;
  // Whether the bound worksheet is still usable.
  virtual bool Validate() = 0;
  // The first cell of the column-label block.
  virtual bool GetXStart(std::int32_t& row, std::int32_t& column) = 0;
  // The first cell of the row-label block; the data block starts at (this row, GetXStart's
  // column).
  virtual bool GetYStart(std::int32_t& row, std::int32_t& column) = 0;
  // Shows the filter context after an update.
  virtual void DisplayQueryContext(ZVDSCube* cube) = 0;
  // Switches screen updating; answers the previous state.
  virtual bool ScreenUpdating(bool on) = 0;
  virtual bool IsProtected() = 0;
  // Protects or unprotects, `was_protected` receiving the state before; false when refused.
  virtual bool ProtectSheet(bool protect, bool& was_protected) = 0;
  // Records an undo step after a change.
  virtual void UpdateUnDo() {}
  virtual std::int32_t GetMaxColsInWkSheet() { return 0; }
  virtual std::int32_t GetMaxRowsInWkSheet() { return 0; }
  // The longest formula the worksheet takes; a longer query formula is written with the
  // context's abbreviation.
  virtual std::int32_t GetMaxCharsInFormula() { return 0; }
  virtual ole::Dispatch* GetSheetParent() { return nullptr; }
  // The worksheet's name.
  virtual std::string GetTitle() { return {}; }
  // Puts one label's cell text into `labels` at (row - block_row, column - block_column) and
  // formats its band, (column, row) to (last_column, last_row).
  virtual void WriteOutLabel(bool last_level, std::int32_t column, std::int32_t row,
                             std::int32_t last_row, std::int32_t last_column,
                             std::int32_t block_column, std::int32_t block_row,
                             const std::string& cube_title, CLabelNode* label, ZVDSCube* cube,
                             ole::SafeArray& labels, bool localise) = 0;
  // Fits the widths of columns `first` to `last`.
  virtual void AutoSizeCols(std::int32_t first, std::int32_t last) = 0;
  // Writes the part [first_row, end_row) x [first_column, end_column) of the collected labels
  // (array coordinates) to the cells it stands for, the array's (0, 0) at (block_row,
  // block_column).
  virtual void WriteOutLabelSafeArray(std::int32_t block_row, std::int32_t block_column,
                                      std::int32_t first_row, std::int32_t first_column,
                                      std::int32_t end_row, std::int32_t end_column,
                                      const ole::SafeArray& labels, bool column_axis) = 0;
  virtual void SetManualRecalc() = 0;
  virtual std::int32_t GetRecalcState() = 0;
  virtual void SetRecalcState(std::int32_t state) = 0;
  // Null hands the status bar back to the spreadsheet.
  virtual void SetStatusBar(const char* text) = 0;
  // Writes raw results as numbers into one column; the engine does not call it.
  virtual void WriteOutData(const std::vector<ZVDS_RESULT>& results) = 0;
  // Writes the data block (or the part of it in `range`): the formulas in query mode, else the
  // values, both in row order over the visible leaves.
  virtual void WriteOutZVQ(const std::vector<CResult>& values,
                           const std::vector<std::string>& formulas, const CellRect* range,
                           bool localise) = 0;
  // The data block as 0-based leaf indices, ends exclusive; `visible` counts only unsuppressed
  // leaves.
  virtual void GetQueryRange(bool visible, std::int32_t& first_row, std::int32_t& first_column,
                             std::int32_t& end_row, std::int32_t& end_column) = 0;
  // The label range for formatting.
  virtual void GetLabelRange(bool visible, std::int32_t& first_row, std::int32_t& first_column,
                             std::int32_t& end_row, std::int32_t& end_column) = 0;
  // Applies the per-leaf number formats (one per column leaf) and the label formatting to the
  // same part of the column-label block as WriteOutLabelSafeArray.
  virtual void ApplyXLabelFormats(std::int32_t block_row, std::int32_t block_column,
                                  std::int32_t first_row, std::int32_t first_column,
                                  std::int32_t end_row, std::int32_t end_column,
                                  const std::vector<std::string>& formats) = 0;
  // The same for the row-label block (one format per row leaf).
  virtual void ApplyYLabelFormats(std::int32_t block_row, std::int32_t block_column,
                                  std::int32_t first_row, std::int32_t first_column,
                                  std::int32_t end_row, std::int32_t end_column,
                                  const std::vector<std::string>& formats) = 0;
  // Sets the number format of row-label cell `index`.
  virtual void ApplyIndent(std::int32_t index, const std::string& format) = 0;
  virtual void ClearYLabelFormats() = 0;
  // Shows or hides the gridlines by FormatBorders.
  virtual void SetGridlines() = 0;
  // The button pressed.
  virtual std::int32_t MessageBoxA(const std::string& text, std::uint32_t style) = 0;
  virtual std::int16_t SizeSheet(std::int32_t, std::int32_t) { return 0; }
  // Marks the sheet as changed since it was saved.
  virtual void SetSheetDirty(bool) {}
  // What becomes of the shown instances of a subset being deleted; the engine's answer aborts.
  virtual OPTIONS DeleteBreakAbortSubsets() { return ABORT_EDIT; }
  // Tells the user that a find subset used by an advanced subset cannot go.
  virtual void DisplayFindWarning() {}
  // Runs the subset dialog for the definition's kind: 1 accepted, 256 an advanced subset's dialog
  // cancelled, 0 another's; a host without dialogs answers 64.
  virtual CSetDefinition::SET_STATUS EditSubsetDialog(win::HWND, ZVDSCube*, CSetDefinition*) {
    return CSetDefinition::SET_NOTHING_FOUND;
  }
  // A definition joined the subset list.
  virtual void OnAddSet(CSetDefinition*) {}
  // A definition must be shown again.
  virtual void OnRefreshSet(CSetDefinition*) {}
  // A number-format text of the data server as a worksheet number format.
  virtual std::string FormatForXl(const std::string& format) = 0;

  // Ranking.

  // Runs the rank dialog for the cell's labels (they and the chosen label pass as label handles).
  // kRankAccepted, with the label to rank by in `chosen`; kRankCancelled; kRankNotShown for any
  // other end.
  virtual CRankDefinition::RANK_STATUS ShowRankDialog(
      CRankDefinition* definition, std::int32_t& chosen, std::int32_t column_label,
      std::int32_t row_label, std::int16_t axis, bool suppress_rows, bool suppress_columns,
      bool column_subsets, bool row_subsets, win::HWND parent) = 0;
  // The Rank command on a worksheet cell: on a rank label, that rank governs its axis (with the
  // dialog's settings); elsewhere a new rank goes beside the label the dialog chose. 3 when the
  // cell gives no labels to rank or the chosen label is not one of the sheet's; else 0, also when
  // the dialog was cancelled.
  std::int16_t Rank(win::HWND parent, std::int32_t column, std::int32_t row, ZVDSCube* cube);
  // Makes the rank govern its axis, unless the axis's governing rank sorts and this one neither
  // sorts nor limits its labels. The list index of the rank that governed before, else of the
  // axis's last rank; -1 without a rank or definition.
  std::int32_t SetGoverningRank(CRankNode* rank);
  // Top or bottom N once more from the ordinals the labels keep, for each axis's governing rank
  // that does not re-rank by itself.
  virtual void UpdateInRankFlags();
  // The labels a rank at the cell would take: a column label and a row label, and the axis of the
  // cell's label block (1 the row labels, else 0). True when the cell is on a rank label.
  bool GetRankableNodes(std::int32_t column, std::int32_t row, CLabelNode** column_label,
                        CLabelNode** row_label, std::int16_t* axis);
  // The last segment of a dotted title as a rank's: Year.Sales becomes Year.Rank(Sales).
  static void AddRankIdentifierToCatString(std::string& text);
  // The label of a label handle when it is a live label of this sheet; null otherwise.
  CLabelNode* LabelFromHandle(std::int32_t handle);

  // The ordinal rules. Values order numbers (a cell without value counting as 0) before errors
  // and missing cells, which share the last places.

  // Sorts the list (best value first, or for sort order 2 worst number first) and gives each
  // shown element its ordinal: equal values share one and the next value skips as many (1, 2, 2,
  // 4). Hidden elements, suppressed ones with `skip_suppressed` and rank labels get none (-1); with
  // sort order 2 a missing cell gets 0.
  static void AssignOrdinals(RankList& list, const CRankDefinition& definition,
                             bool skip_suppressed);
  // Whether the list is in the order the values give, largest first or smallest first.
  static bool ListIsSorted(const RankList& list, bool largest_first);
  // The in-rank flags of the elements' labels: every shown one, or the top or bottom N by
  // ordinal with the ties of the last admitted; rank labels stay in rank.
  static void SetInRankFlags(const CRankDefinition& definition, const RankList& list,
                             bool skip_suppressed);

protected:
  // The update cycle's parts.

  // Retrieves the data block into `values` (or `formulas` in query mode). 0, else 3 or the data
  // server's status.
  std::int16_t DoQueries(ZVDSCube* cube, std::vector<CResult>& values,
                         std::vector<std::string>& formulas, bool localise, const CellRect* range);
  // Marks every leaf of both axes not suppressed, for a retrieval that suppresses nothing. 0, 3
  // on a walk failure.
  std::int16_t ClearSuppressionMarks();
  // Whether a whole retrieval now suppresses: an axis's suppression is set, no layout is kept
  // and the context names no category the cube lost (then nothing is suppressed, and the block
  // asked for is the one shown).
  bool RetrievalSuppresses() const;

  // Cell keys and retrieval.

  // The label path texts of an axis's visible leaves with their category paths.
  struct AxisLeaves {
    NodeArray leaves;
    std::vector<std::string> texts;
    // levels IDs per leaf, leaf after leaf.
    std::vector<std::uint32_t> ids;
    // levels labels per leaf, leaf after leaf: the label on each level that holds the leaf (an
    // empty subset that is a leaf stands on the level its members would take); null below a
    // leaf above the deepest level.
    std::vector<CLabelNode*> labels;
    std::int32_t levels = 0;
    // The most levels that labels take above a leaf.
    std::int32_t deepest = 0;
    // Of a kept layout only: levels entries per leaf, the last leaf of the label on each level.
    std::vector<std::int32_t> last_leaves;
    // Whether the suppressed leaves were left out (a kept layout of a suppressed axis), and then
    // how many leaves the axis has with them.
    bool suppress = false;
    std::int32_t with_suppressed = 0;
    // Whether only `leaves` were collected (no texts, IDs or labels): for those who ask which
    // leaves an axis shows and nothing else.
    bool leaves_only = false;

    std::int32_t Count() const { return static_cast<std::int32_t>(leaves.size()); }
    CLabelNode* LabelAt(std::int32_t level, std::int32_t index) const {
      return labels[static_cast<std::size_t>(index) * levels + level];
    }
  };
  // Whether a label and its subtree take a place on the axis: not hidden (nor all of its
  // children), not an empty subset among other labels, in rank unless `all_ranks` and, with
  // `suppress`, not suppressed (nor all of its children). The label writer and the walk below
  // share it, so the labels written and the cells retrieved are always the same leaves.
  static bool IsLabelShown(CLabelNode* label, bool suppress, bool all_ranks);
  // Walks the subtree of `node` and records every visible leaf (labels that are not shown left
  // out, suppressed ones kept unless `out.suppress`). 0 done, 3 an index left its bounds.
  std::int16_t GetLabelExpr(std::int32_t& leaf_index, std::int32_t level, std::uint32_t* path,
                            CLabelNode** labels, std::string& text, AxisLeaves& out,
                            CLabelNode* node, bool all);
  // Both axes' leaves, with the suppression bits' labels of subsets; with `suppress`, those
  // marked suppressed are left out; with `leaves_only`, the leaves alone. 3 on a walk failure.
  std::int16_t CollectAxisLeaves(bool column_axis, AxisLeaves& out, bool suppress,
                                 bool leaves_only = false);
  // The leaves of one axis that a query of its data block names: the kept layout's (those
  // shown), else all of them, suppressed ones too, collected into `scratch`; null on a walk
  // failure.
  const AxisLeaves* LaidOutLeaves(bool column_axis, AxisLeaves& scratch);
  // The leaves of the data block of one axis (1 the column axis), as the retrieval lists them:
  // the kept layout's, else collected into `scratch`; null on a walk failure.
  const NodeArray* ShownLeaves(int axis, NodeArray& scratch);
  // The number format (the data server's text) of the cells along a leaf, as the label writer
  // hands it over: its measure's cell format; empty without one or while measure formats are off.
  std::string LeafFormat(ZVDSCube* cube, const CLabelNode* leaf);
  bool LaidOutLabelAt(const CLabelNode* root, std::int32_t level, std::int32_t index, bool suppress,
                      CLabelNode*& label) const override;
  // The label keys and currencies of a block's cells, in row order.
  struct CellKeys {
    std::vector<std::string> label_keys;
    std::vector<std::string> currencies;
  };
  // The cell expressions of the data cells in `range` (the whole block when null) and, when
  // `keys` is given, the label key and currency of every cell (then in query mode only the cells
  // not cached yet are asked). The cells along a rank's leaf are never asked: their ordinals are
  // written over them. `ordinal_cells` marks those, one flag a cell of the block in row order.
  // The number of expressions, -1 on failure.
  std::int32_t FormXQueryExpr(ZVDSCube* cube, const CellRect* range,
                              std::vector<std::uint8_t>& expressions, CellKeys* keys,
                              std::vector<bool>& ordinal_cells);
  // One record per expression under the filter context, into `records` (as long as the count
  // of expressions). A context naming a category the cube no longer has asks nothing: every
  // record has status 8. The data server's status.
  std::uint16_t XQueryInContext(ZVDSCube* cube, const std::vector<std::uint8_t>& expressions,
                                std::vector<ZVDS_RESULT>& records);
  std::int16_t QueryZVDS_NoSuppression(ZVDSCube* cube, std::vector<CResult>& values,
                                       std::vector<std::string>& formulas, const CellRect* range,
                                       bool localise);
  std::int16_t QueryZVDS_WithSuppression(ZVDSCube* cube, std::vector<CResult>& values,
                                         std::vector<std::string>& formulas, const CellRect* range,
                                         bool localise);
  // The number that stands for a label path text in filter queries, given on first sight.
  std::uint32_t MemberId(const std::string& path_text);

  // Labels and formulas.

  // The formulas (query mode) or values of the retrieved cells, in order.
  void FormZVQFtns(const CellRect* range, const std::string& cube_title, const std::string& context,
                   const std::vector<std::string>& label_keys,
                   const std::vector<std::string>& currencies,
                   const std::vector<ZVDS_RESULT>& records, std::vector<CResult>& values,
                   std::vector<std::string>& formulas, ZVDSCube* cube, bool localise);
  // Writes both label blocks (or the labels inside `range`) and recounts the block sizes.
  void WriteLabels(ZVDSCube* cube, const CellRect* range, bool localise);
  // With the indent property, indents a single-level row axis by parentage: every row, or with a
  // kept layout the rows `first` to `end` (not included), as its labels are written.
  void IndentYLabels(ZVDSCube* cube, std::int32_t first, std::int32_t end);
  // The indent of each row of a single-level row axis ("@", one "__" more for each step in).
  std::vector<std::string> RowIndents(ZVDSCube* cube);
  void AppendLevelLabels(CLabelNode* parent, std::vector<CLabelNode*>& labels);

  // The data block's leaf range for a worksheet range (or the writer's query range without one,
  // `visible` choosing which), each bound at least 0.
  void DataRange(const CellRect* range, bool visible, std::int32_t& first_row,
                 std::int32_t& first_column, std::int32_t& end_row, std::int32_t& end_column);

  // Ranking.

  // Ranks the leaves of `axis` by the other axis's ranks; before the retrieval with
  // `skip_suppressed` only the sorting (false: the ranking waits for the suppression marks).
  bool DoRank(ZVDSCube* cube, CLabelNode* axis, bool after_retrieval, bool skip_suppressed);
  void PerformRankSort(ZVDSCube* cube, const NodeArray& ranks, CLabelNode* axis);
  std::int16_t PerformRank(ZVDSCube* cube, const NodeArray& ranks, CLabelNode* axis,
                           bool skip_suppressed);
  // One rank over `labels`: ordinals, in-rank flags and order; `labels` takes the new order.
  void SetOrdinalListOnLabels(CRankNode* rank, NodeArray& labels, CLabelNode* axis, ZVDSCube* cube,
                              bool skip_suppressed, bool forced);
  // One element per label with its value at the rank's row or column (hidden labels and rank
  // labels: not available). 0, else the data server's status (3 for a rank that is not asked)
  // with the list untouched.
  std::int16_t CreateRankResultList(RankList& list, CRankNode* rank, const NodeArray& labels,
                                    ZVDSCube* cube);
  // Whether the rank's values can be asked for: not while the filter names a category the cube
  // lost, nor for a rank by a label whose category it lost (ID 0 on its path).
  bool IsRankAsked(CRankNode* rank) const;
  // The cell expression of each label that is asked (not hidden, not a rank label), its index
  // going to `asked`; answers their number. Each element of `list` (one per label) takes its
  // label, not available, in the same pass: each pass over a sorted report's labels reaches
  // all of them in memory anew.
  std::int32_t FormRankQueryExpr(CRankNode* rank, const NodeArray& labels, RankList& list,
                                 std::vector<std::uint8_t>& out, std::vector<std::size_t>& asked);
  // The category IDs from the node up to its axis root, nearest first (subset nodes left out).
  static void GetAncestorExpr(CLabelNode* node, std::vector<std::uint32_t>& out);
  // Each label the elements stand for keeps its ordinal for the rank (rank labels -1).
  static void UpdateOrdinalsOnLabels(const RankList& list, CRankNode* rank);
  // Puts the labels of a single-level axis in the list's order. Without `may_break`, an order that
  // separates a subset's members is not taken and the user is not asked. A subset broken for the
  // order frees its members: the plain labels made in their places take their places in the list
  // too.
  void SortLabelsByGoverningRank(CLabelRoot* axis, RankList& list, bool may_break = true);
  // Before a one-level axis mixing subsets and labels is reordered: every subset whose members
  // `labels` separates is broken into plain labels (which take the members' places in `labels`),
  // when the user agrees (and `may_break`). False, nothing changed, when the user refuses.
  bool BreakSplitSubsets(CLabelRoot* axis, std::vector<CLabelNode*>& labels, bool may_break);
  // Top or bottom N of the axis from the ordinals its labels keep for the rank.
  void UpdateInRankFlags(CRankNode* rank, CLabelRoot* axis, bool skip_suppressed);
  // Right after a report is read: each axis ranked by a rank of the other shows its labels as
  // the sheet that saved it did, in the order they were saved in and with the in-rank flags they
  // had (a report that did not keep those has them decided from the governing rank's ordinals).
  // Nothing is ranked or sorted again: a hidden rank, or one that does not re-rank, would not.
  void ShowRanksAsSaved();
  // The leaves matched to kept ordinals (MatchKeptOrdinals) in the order of those, on an axis of
  // one level; one whose order would separate a subset's members stays as it is.
  void PutInSavedOrder(CLabelRoot* axis, const NodeArray& leaves,
                       const std::vector<std::size_t>& matched);
  // The rank cells of the data block in `range` (the whole block without one) get their ordinals:
  // as values, or as formula texts. 3 when the block does not match the axes' shown leaves.
  std::int16_t InsertRankOrdinals2(std::vector<CResult>& results, const CellRect* range);
  std::int16_t SetUpRankZVQs(std::vector<std::string>& texts, const CellRect* range);

private:
  struct LabelWriter;

  std::int16_t SetSuppression(PROPERTY bit, int axis, bool suppress);
  // The leaves of the data block in range, visible or all, and their results.
  std::int16_t RetrieveWithSuppression(ZVDSCube* cube, const CellRect* range,
                                       std::vector<std::string>& label_keys,
                                       std::vector<std::string>& currencies,
                                       std::vector<ZVDS_RESULT>& records);
  // Copies the parts operator= and TakeSheet share.
  void CopySettings(const CSheetManager& other);
  // The labels of one axis, level-0 label after level-0 label, with progress on the status bar.
  void WriteAxisLabels(LabelWriter& writer, CLabelRoot* root);
  // One label and its subtree; `level` is the label's level (its subset containers take none).
  void WriteLabel(LabelWriter& writer, std::int32_t level, CLabelNode* label);
  // The labels of the kept layout's leaves `first` to `end` (not included) of one axis: each
  // label where its first leaf is among them.
  void WriteLaidOutLabels(LabelWriter& writer, const AxisLeaves& axis, std::int32_t first,
                          std::int32_t end);
  // Hands one label to the worksheet on `level`, at its first leaf `leaf` (counted from the block's
  // start) and spanning `leaves` leaves.
  void PutLabel(LabelWriter& writer, std::int32_t level, std::int32_t leaf, std::int32_t leaves,
                CLabelNode* label);
  // The number format of the leaf's measure for the label writer; empty without one.
  std::string LeafFormat(const LabelWriter& writer, std::int32_t depth);
  // The same for the leaf whose labels down from the axis's top stand for `path`.
  std::string LeafFormat(ZVDSCube* cube, std::vector<std::uint32_t> path);
  // The definitions of the list of one kind.
  template <class Definition>
  std::vector<Definition*> SetsOfType(CSetDefinition::SUBSET_TYPE type) const;
  // Appends the definition and tells the host.
  void AddSetDefinition(std::unique_ptr<CSetDefinition> definition);
  // Edits a definition made by a Create operation and keeps it when the user accepts it.
  CSetDefinition::SET_STATUS CreateSubset(win::HWND parent, ZVDSCube* cube,
                                          std::unique_ptr<CSetDefinition> definition);
  // Both axes squared after subsets changed.
  void MakeCrossTabSquare();
  // Rebuilds the advanced subsets that use the find subset; whether there was any.
  bool RebuildUsersOf(CFindSetDefinition* find, ZVDSCube* cube);
  // Turns the subset nodes into plain labels, the deepest first.
  void BreakSetNodes(NodeArray subsets);
  // A row or column number of a reference: digits only, 1 to `limit`; -1 when refused.
  static std::int32_t ReadR1C1Number(std::string_view digits, std::int32_t limit);
  // The worksheet's limits; without limits from the writer, the largest a 32-bit number holds.
  std::int32_t RowLimit();
  std::int32_t ColumnLimit();

  // The steps of UpDate between taking hold of the worksheet and letting it go.
  std::int16_t WriteCrosstab(ZVDSCube* cube, const CellRect* range, bool localise);

  // Ranking.

  // The rank steps before the retrieval, the retrieval, and the rank steps after it.
  std::int16_t RankAndRetrieve(ZVDSCube* cube, std::vector<CResult>& values,
                               std::vector<std::string>& formulas, bool localise,
                               const CellRect* range);
  // The rank cells of the data block in `range`, each with its index in the block's row order
  // and its ordinal (below 1: not available; the lowest number when the rank is not asked). 3
  // when `cells_in_block` does not match the block.
  std::int16_t RankCells(const CellRect* range, std::size_t cells_in_block,
                         std::vector<std::pair<std::size_t, std::int32_t>>& cells);
  // The ordinal the rank gave the label a leaf stands for; -1 when it gave none or ranked in
  // another context.
  std::int32_t RankOrdinalOf(CRankNode* rank, CLabelNode* leaf);

  // Editing.

  // A worksheet cell as positions on the axes: a label-block cell's axis and (level, index), or
  // for a data cell the deepest column label's and the deepest row label's.
  struct CellPositions {
    std::int32_t region = 0;
    int axis = 0;
    std::int32_t level = 0;
    std::int32_t index = 0;
    std::int32_t column_level = 0;
    std::int32_t column_index = 0;
    std::int32_t row_level = 0;
    std::int32_t row_index = 0;
  };
  CellPositions PositionsOfCell(std::int32_t column, std::int32_t row);
  // An operation at a position (axis, level, index) of one axis.
  using LabelOperation = std::int16_t (CSheetManager::*)(int axis, std::int32_t level,
                                                         std::int32_t index, ZVDSCube* cube);
  // Runs the operation at the label of a label-block cell, or at both labels of a data cell
  // (3 when both gave 3, else 0); `outside` for any other cell.
  std::int16_t AtCellLabels(std::int32_t column, std::int32_t row, LabelOperation operation,
                            ZVDSCube* cube, std::int16_t outside);
  // The operation at both labels of a data cell, the column label first.
  std::int16_t AtDataCellLabels(std::int32_t column, std::int32_t row, LabelOperation operation,
                                ZVDSCube* cube);
  // The single-position operations AtCellLabels runs.
  std::int16_t DrillAt(int axis, std::int32_t level, std::int32_t index, ZVDSCube* cube);
  std::int16_t ToLeafAt(int axis, std::int32_t level, std::int32_t index, ZVDSCube* cube);
  std::int16_t DeleteLevelAtAxis(int axis, std::int32_t level, std::int32_t index, ZVDSCube* cube);
  std::int16_t HideSelAt(int axis, std::int32_t level, std::int32_t index, ZVDSCube* cube);
  std::int16_t HideUnSelAt(int axis, std::int32_t level, std::int32_t index, ZVDSCube* cube);
  // Whether a test at a position holds for the label of a label-block cell or for either label of
  // a data cell.
  using LabelTest = bool (CSheetManager::*)(int axis, std::int32_t level, std::int32_t index,
                                            ZVDSCube* cube);
  bool AnyCellLabel(std::int32_t column, std::int32_t row, LabelTest test, ZVDSCube* cube);
  bool CanDrillDownAt(int axis, std::int32_t level, std::int32_t index, ZVDSCube* cube);
  bool CanDrillUpAt(int axis, std::int32_t level, std::int32_t index, ZVDSCube* cube);
  // The axis's suppression bit.
  bool AxisSuppress(int axis) const;
  // Marks the sheet changed and updates the whole crosstab.
  void Commit(ZVDSCube* cube, bool localise = false);
  // The same after a step that changed which labels are shown and no value (a hide): its ranks
  // take the cells the last update asked.
  void CommitShownLabels(ZVDSCube* cube);
  // Appends the instances of the common labels among `labels` on the axis.
  void AddCommonInstances(int axis, LevelNodes& labels);
  // Where a drop of `kind` on a cell inserts.
  struct DropPlace;
  DropPlace PlaceOfDrop(std::int32_t kind, std::int32_t column, std::int32_t row);
  // Inserts the categories (or, without them, the subset) where the drop places them; 3 when the
  // kind inserts nothing at that cell.
  std::int16_t InsertAtDrop(std::int32_t kind, std::int32_t column, std::int32_t row,
                            const NodeArray* categories, CSetDefinition* subset);
  // The selected labels of one axis deleted, deepest first, then its levels of dummies only.
  void DeleteSelectedLabels(int axis, LevelNodes& labels, ZVDSCube* cube);
  // A data cell's column and row label positions as the subset commands take them.
  CellPositions SubsetPositionsOfCell(std::int32_t column, std::int32_t row);

  // Navigation.

  // The live category of the sheet's cube that the ID names; raises the automation exception
  // otherwise.
  ZVDSCategory* NodeOfID(std::int32_t id);
  // Appends one node with its ID, title and flags.
  void AddNodeInfo(NodeInfoList& nodes, ZVDSCategory* node, std::int32_t extra_flags);
  // The deepest column label above and the deepest row label beside a cell, or the one label of
  // a label-block cell; null where there is none.
  void CellLabels(std::int32_t column, std::int32_t row, CLabelNode*& column_label,
                  CLabelNode*& row_label);

  bool updated_ = false;
  std::uint32_t properties_ = 0;
  std::unordered_map<std::string, std::uint32_t> member_ids_;
  std::int32_t x_num_columns_ = 0;
  std::int32_t x_num_rows_ = 0;
  std::int32_t y_num_columns_ = 0;
  std::int32_t y_num_rows_ = 0;
  ResultMap results_;
  KeptRankCells kept_rank_cells_;
  bool values_unchanged_ = false;  // the update under way follows a step that changed no value
  CQueryContext context_;
  std::unique_ptr<CDeployment> deployment_;
  std::string news_item_id_;
  bool options_state_ = false;
  CSetArray set_list_;
  std::int32_t subset_counter_ = 0;
  std::unique_ptr<LaidOutAxes> laid_out_;
};

// The kept layout: the column axis, then the row axis.
struct CSheetManager::LaidOutAxes {
  AxisLeaves columns;
  AxisLeaves rows;
  // Made by the first update that indents the rows.
  std::optional<std::vector<std::string>> row_indents;
};
