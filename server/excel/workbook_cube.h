// One cube connection of one open workbook: a cube bound to an Excel workbook and to the Excel
// version the add-in announced. It keeps the sheet managers of the workbook's report worksheets in
// the cube's sheet list, creates the worksheet writer of its version when a worksheet is attached,
// tells whether a workbook is its own and whether the workbook still uses the cube, carries the
// cube's XCodes to and from the cube-properties document, and supplies the host operations the
// cube code asks for (prompts, preferences, further cubes).
//
// The server owns the workbook cubes; a workbook cube owns its sheet managers through the cube.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "common/cell_range.h"
#include "nodes/cube/zvds_cube.h"
#include "ole/dispatch.h"
#include "ole/handle_table.h"

class CMetaNode;
class CSheetManager;

class CWorkbookCube : public ZVDSCube {
public:
  // `excel_version` is 7, 8 or 9, or -1 while the add-in has not announced one; any other value
  // takes every per-version operation's answer for an unknown version.
  CWorkbookCube(const std::string& name, ole::Dispatch* workbook, std::int32_t excel_version);
  ~CWorkbookCube() override;

  // Keeps the workbook when none is held yet; a later call while one is held changes nothing.
  bool AttachWorkbook(ole::Dispatch* workbook);
  // The workbook, not counted for the caller; null until attached and after a failed attach.
  ole::Dispatch* GetWorkbook() const { return workbook_.Get(); }
  std::int32_t GetExcelVersion() const { return excel_version_; }
  // The cube's handle, as it crosses the automation interface.
  ole::Handle GetHandle() const { return handle_.handle(); }

  // Worksheets.

  // Answer of AddSheet for a version the cube has no writer for, told apart from index 0.
  static constexpr std::int32_t kNoWriterForVersion = -2;
  // Attaches a new worksheet writer of the cube's version to the worksheet. The index of the new
  // sheet manager; -1 when the attach failed, also when `update` could not lay the crosstab out
  // (a worksheet the writer could not take lets the workbook go unless another sheet writes into
  // it); kNoWriterForVersion for a version the cube has no writer for. The cube's former sheet
  // manager of the worksheet is let go; the first write clears the `former` crosstab's area.
  std::int32_t AddSheet(ole::Dispatch* worksheet, bool update,
                        const std::optional<CellRect>& former = std::nullopt);
  // The sheet manager of the worksheet, after the managers of vanished worksheets were purged.
  CSheetManager* FindSheet(ole::Dispatch* worksheet);
  // Lets the worksheet go: its crosstab is cleared from it, and its sheet manager and any report
  // kept for it are deleted.
  void RemoveSheet(ole::Dispatch* worksheet);
  // Lets the worksheet go as RemoveSheet does, but leaves its cells and the sheet `keep` alone.
  void LetGoOf(ole::Dispatch* worksheet, const CSheetManager* keep);
  // The worksheet of the sheet at the index; null outside the list. No purge first.
  ole::Dispatch* GetSheetDispatch(std::int32_t index);
  // The handle of one of the cube's sheet managers; the sheet behind a handle while it is in the
  // cube's sheet list, else null.
  ole::Handle GetSheetHandle(CSheetManager* sheet);
  CSheetManager* FindSheetByHandle(ole::Handle handle);

  // Cell commands: the worksheet cell comes as (row, column); 3 without a sheet manager.
  std::int16_t Drill(ole::Dispatch* worksheet, std::int32_t row, std::int32_t column);
  std::int16_t DeleteLevel(ole::Dispatch* worksheet, std::int32_t row, std::int32_t column);
  std::int16_t DeleteCategory(ole::Dispatch* worksheet, std::int32_t row, std::int32_t column);

  // Reports read for a worksheet while the cube could not be opened: kept as they were read, so
  // that the next save writes them back and a load with the cube in place rebuilds them.
  struct KeptReport {
    ole::DispatchPtr worksheet;
    std::string title;  // the worksheet's name now
    std::string xml;
  };
  // Keeps the report's text for the worksheet, in place of any report kept for it before.
  void KeepReport(ole::Dispatch* worksheet, std::string xml);
  // The kept reports whose worksheet is still in the workbook; the others are let go.
  std::vector<KeptReport> GetKeptReports();

  // The workbook.

  bool IsWorkbook(ole::Dispatch* workbook);
  bool IsWorkbookOpen();
  std::string GetWorkbookName();
  // Whether the workbook still has a report sheet of the cube, a kept report or a formula naming
  // it.
  bool IsInUse();

  // The display currency of each measure, as a request may have to set them back.
  using DisplayCurrencies = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
  DisplayCurrencies GetDisplayCurrencies();
  void SetDisplayCurrencies(const DisplayCurrencies& currencies);
  // After a request that may have set display currencies: when they differ from those noted
  // before it, every worksheet of the cube but `except` is updated, so that none keeps showing
  // the former currencies' numbers.
  void UpdateSheetsIfCurrenciesChanged(const DisplayCurrencies& noted, ole::Dispatch* except);
  // A measure's display currency other than the default, by codes: IDs do not outlast a cube
  // file that changed and was opened again.
  struct DisplayCurrencyCode {
    std::string dimension;
    std::string measure;
    std::string currency;
  };
  std::vector<DisplayCurrencyCode> GetDisplayCurrencyCodes();
  // Sets each measure the cube still has to its noted currency where the cube still has that
  // currency; any other measure keeps the one it has.
  void SetDisplayCurrencyCodes(const std::vector<DisplayCurrencyCode>& codes);

  // Cube properties.

  // Takes the auto-load flag, the XCode counter and the XCodes of a read cube-properties node.
  // This cube; null for a null node or one without XCodes (the flag and counter are then set).
  CWorkbookCube* LoadCubeProperties(CMetaNode* cube_node);
  std::string GetCubePropertiesXML();
  // Saves the worksheet's sub-cube to the path: 0, or the data server's status of a sub-cube not
  // saved (ZVDS_E_ACCESS_DENIED when the cube permits none), after a message that says why; a
  // file that could not be written leaves the file service's status as the last error. 0
  // without a sheet manager.
  std::int16_t SaveSubCube(ole::Dispatch* worksheet, const std::string& path);

  // The host operations of the cube.

  std::unique_ptr<ZVDSCube> CreateCube(const std::string& name) override;
  win::HWND GetParentWindow() override;
  bool GetAutoLoad() override { return auto_load_; }
  void SetAutoLoad(bool auto_load) override { auto_load_ = auto_load; }
  std::string FindMissingCube(const std::string& name, std::int32_t flag) override;
  std::int32_t MessageBox(const std::string& text, std::uint32_t style) override;
  bool GetSuppressZeros() override;
  bool GetSuppressMissing() override;
  bool GetSuppressDivByZero() override;
  bool GetSuppressOverflow() override;

private:
  // The sheet manager, or null when the worksheet has none.
  using CellCommand = std::int16_t (CSheetManager::*)(std::int32_t, std::int32_t, ZVDSCube*);
  std::int16_t RunCellCommand(CellCommand command, ole::Dispatch* worksheet, std::int32_t row,
                              std::int32_t column);
  bool IsWorkbookExcel7(ole::Dispatch* workbook);
  bool IsWorkbookByName(ole::Dispatch* workbook);
  // Whether a formula of some worksheet of the workbook holds the cube's name.
  bool IsNamedInFormulas();
  // Drops the handles of sheet managers that have left the cube's sheet list.
  void ForgetPurgedSheets();
  bool IsKnownVersion() const { return excel_version_ >= 7 && excel_version_ <= 9; }

  std::int32_t excel_version_;
  ole::DispatchPtr workbook_;
  // Excel 95: the last dispatch recognised by name as this cube's workbook; compared by pointer.
  // Held by a reference, so the address compared never belongs to a freed and reused object.
  ole::DispatchPtr recognised_workbook_;
  bool auto_load_;
  ole::HandleRegistration<CWorkbookCube> handle_{this};
  std::unordered_map<CSheetManager*, std::unique_ptr<ole::HandleRegistration<CSheetManager>>>
      sheet_handles_;
  std::vector<KeptReport> kept_reports_;
};
