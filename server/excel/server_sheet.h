// The server's sheet: a crosstab engine that is also a drill-through sheet. It fixes the size
// limits of the worksheet it writes into, starts its properties from the user's preferences and
// answers the engine's questions to the user (the subset-breakage warning, message boxes, the
// rank dialog). The worksheet writers and the navigator host derive from it and supply the
// operations that touch a worksheet.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>

#include "drillthrough/drill_through_svr.h"
#include "nodes/sheet/sheet_manager.h"
#include "win/modal.h"

class CAdvSetDefinition;
class CMetaNode;
class CMetaSheetPropsNode;
class CSettings;
class ZVDSCategory;
namespace outside {
struct ZVCDeployment;
}

class CServerSheet : public CSheetManager, public CDrillThroughSheet {
public:
  // The worksheet's size: columns, then rows.
  struct Limits {
    std::int32_t max_columns;
    std::int32_t max_rows;
  };

  CServerSheet(ZVDSCube* cube, const Limits& limits);
  ~CServerSheet() override;

  // Whether this sheet writes into the worksheet.
  virtual bool IsWorksheet(ole::Dispatch* worksheet);
  // The worksheet written into, without a reference of its own; null when none is attached.
  virtual ole::Dispatch* GetWorksheetDispatch() = 0;

  // Binds the sheet to the cube and the worksheet, and with `update` lays the crosstab out: the
  // engine's Init status, 3 when no worksheet is held afterwards, else the update's status (0
  // without `update`): a crosstab that could not be laid out fails the attach.
  std::int16_t Attach(ole::Dispatch* worksheet, ZVDSCube* cube, bool update);

  // Whether a drill-through may start from the worksheet cell: not from a rank or calculated
  // label, nor from a data cell under one. True outside the crosstab (the caller decides).
  bool CanDrillThrough(ZVDSCube* cube, std::int32_t column, std::int32_t row);
  // Tells the user that a crosstab of that size does not fit the worksheet; the button pressed.
  // The navigator places nothing then (the plain box); after an update, what fits was written
  // and the box only informs.
  std::int32_t WarnTooMuchData(std::int32_t rows, std::int32_t columns,
                               std::uint32_t style = win::MB_OK);

  // The area a report rebuild leaves for the next clearing; used once.
  void SetPendingClear(std::int32_t rows, std::int32_t columns) {
    pending_clear_rows_ = rows;
    pending_clear_columns_ = columns;
  }

  // Report documents (server_sheet_report.cpp, server_sheet_apply.cpp).

  // The sheet's report document: layout, filter, settings, subsets, ranks, deployment record and
  // news item; the title goes in when given. Empty when the document cannot be built.
  std::string GetReportXML(ZVDSCube* cube, const std::string* title);
  // Rebuilds the sheet from a read report node. 1, with nothing changed, for a null node or one
  // lacking its column or row labels, filter or settings; else 0. The worksheet is not updated;
  // its next clearing takes in the crosstab the sheet wrote before.
  std::int32_t ApplyReportXML(ZVDSCube* cube, CMetaNode* report);
  // The measures of the cube's first measure dimension (its children loaded first); none without
  // one.
  static std::vector<ZVDSCategory*> MeasuresOf(ZVDSCube* cube);

  // Publishing (server_sheet_publish.cpp).

  // Publishes the sheet's report of a remote cube through the publishing utility, which fills
  // the sheet's deployment record and news item; a local cube is refused with a message. The
  // caller keeps the cube alive across the call: the utility's dialogs run requests that may
  // free this sheet, so nothing of it is touched once the utility runs but through a new look-up.
  // Whether the utility published the report: false for a local cube and when the utility
  // stored nothing (cancelled, refused, no document) or failed.
  bool PublishToMarqen(ZVDSCube* cube);
  // The utility's request for the report document: the sheet takes the deployment record when
  // one is given and answers its report; true in every case.
  static bool PublishCallback(void* context, std::string& report,
                              const outside::ZVCDeployment* deployment);

  // The engine's questions to the user.
  bool SetBreakWarning() override;
  std::int32_t MessageBoxA(const std::string& text, std::uint32_t style) override;
  CRankDefinition::RANK_STATUS ShowRankDialog(CRankDefinition* definition, std::int32_t& chosen,
                                              std::int32_t column_label, std::int32_t row_label,
                                              std::int16_t axis, bool suppress_rows,
                                              bool suppress_columns, bool column_subsets,
                                              bool row_subsets, win::HWND parent) override;

  // The subset dialog of the definition's own class (advanced, find or parentage): 1 accepted,
  // 256 an advanced subset's dialog cancelled, 0 another's; 64 for any other class.
  CSetDefinition::SET_STATUS EditSubsetDialog(win::HWND parent, ZVDSCube* cube,
                                              CSetDefinition* definition) override;

  // Recalculation is left alone unless a writer says otherwise.
  void SetManualRecalc() override {}
  std::int32_t GetRecalcState() override { return 0; }
  void SetRecalcState(std::int32_t) override {}

protected:
  // The settings every part of the server reads; null before the server started.
  static CSettings* Settings();
  // Takes the area a report rebuild left, if any: true with its size, and it is forgotten.
  bool TakePendingClear(std::int32_t& rows, std::int32_t& columns);
  // The worksheet area, from A1, that this sheet's crosstab covers: the next clearing takes it
  // away, and no cell beside it.
  void GetWrittenArea(std::int32_t& rows, std::int32_t& columns) const {
    rows = written_rows_;
    columns = written_columns_;
  }
  // A clearing calls this for the crosstab the update after it writes: the axes as they are
  // now, the filter note in A1 included. Claimed before the write, so that a write that stops
  // half way is cleared all the same.
  void ClaimCrosstabArea();
  // Widens the written area to the cells of `cells` inside the crosstab, which an update of a
  // part wrote.
  void ClaimWrittenPart(const CellRect& cells);

  std::int32_t MaxColumns() const { return max_columns_; }
  std::int32_t MaxRows() const { return max_rows_; }

private:
  // Whether the label stands for a rank or a calculated category.
  static bool IsRankedOrCalculated(CLabelNode* label, ZVDSCube* cube);

  // The properties a report document stores, each with its bit there.
  static const std::pair<PROPERTY, std::uint32_t> kReportPropertyBits[7];

  // Building a report document.
  using SetMap = std::unordered_map<std::string, CSetDefinition*>;
  void FillSheetProperties(CMetaSheetPropsNode* node);
  void AddSetNodes(ZVDSCube* cube, CMetaNode* sets);
  CMetaNode* AddParentageSetNode(CSetDefinition* subset, ZVDSCube* cube, CMetaNode* sets);
  CMetaNode* AddFindSetNode(CSetDefinition* subset, ZVDSCube* cube, CMetaNode* sets);
  CMetaNode* AddValueSetNode(CSetDefinition* subset, ZVDSCube* cube, CMetaNode* sets);
  CMetaNode* AddAdvancedSetNode(CSetDefinition* subset, ZVDSCube* cube, CMetaNode* sets);
  static CMetaNode* AddCategoryNode(ZVDSCategory* category, ZVDSCube* cube, CMetaNode* parent,
                                    std::uint32_t low, std::uint32_t high);
  static void ResolveSetLocations(CMetaNode* sets, CMetaNode* axis);
  static void SetSetLocationIds(CMetaNode* node,
                                const std::unordered_map<std::string, std::string>& ids);
  // The subset's position in the sheet's list as text; empty when it is not there.
  std::string SetPositionText(const CSetDefinition* subset);

  // Applying a report document.
  void ApplySheetProperties(CMetaNode* node);
  void ApplySetNodes(ZVDSCube* cube, CMetaNode* sets);
  void ApplyParentageSetNode(ZVDSCube* cube, CMetaNode* node);
  void ApplyFindSetNode(ZVDSCube* cube, CMetaNode* node, SetMap& finds);
  void ApplyValueSetNode(ZVDSCube* cube, CMetaNode* node, SetMap& values);
  void ApplyAdvancedSetNode(ZVDSCube* cube, CMetaNode* node, const SetMap& finds,
                            const SetMap& values);
  // Records the list's last subset under the node's set id when it is of that kind.
  void RecordLastSubset(CMetaNode* node, CSetDefinition::SUBSET_TYPE kind, SetMap& map);

  std::int32_t pending_clear_rows_ = 0;
  std::int32_t pending_clear_columns_ = 0;
  std::int32_t written_rows_ = 0;
  std::int32_t written_columns_ = 0;
  std::int32_t max_columns_;
  std::int32_t max_rows_;
};
