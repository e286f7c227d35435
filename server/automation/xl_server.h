// The automation object through which the spreadsheet's add-in drives the server: every request
// of the add-in arrives as a call of one of its dispatch methods. It starts the data server when
// it is made and ends it when it goes, keeps the workbook cubes (one per cube and workbook),
// remembers the Excel version that selects every per-version operation, and finds the cube,
// workbook and sheet a request names.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/cell_range.h"
#include "drillthrough/drill_through_svr.h"
#include "nodes/cube/base_type_node.h"
#include "ole/bstr.h"
#include "ole/dispatch_object.h"
#include "ole/handle_table.h"
#include "ole/safe_array.h"
#include "ole/variant.h"
#include "win/home.h"

class CDrillThrough;
class CLabelNode;
class CMetaNode;
class CServerSheet;
class CSheetManager;
class CWorkbookCube;
class ZVDSCategory;

class XLServer : public ole::DispatchObject, public CDrillThroughSvr {
public:
  XLServer();
  ~XLServer() override;

  // What the drill-through engine hands back to the callbacks: the drilled cell's workbook and
  // worksheet. The sheet manager is looked up again from them each time, since a prompt may let
  // a nested request purge it. The engine answers nothing of a target's run, so a callback whose
  // target did not open or could not be written notes it here for the request's answer.
  struct DrillSource {
    ole::DispatchPtr workbook;
    ole::DispatchPtr worksheet;
    bool target_failed = false;
  };

  // Lookups the requests share.

  // The first cube of that name (without regard to case) whose workbook is open and is the given
  // one; null for a null workbook.
  CWorkbookCube* FindCube(const std::string& name, ole::Dispatch* workbook);
  // The first cube with a sheet manager for the worksheet whose workbook is open and is the given
  // one (the worksheet's own workbook for null).
  CWorkbookCube* FindCubeBySheet(ole::Dispatch* worksheet, ole::Dispatch* workbook);
  // The worksheet's workbook; null before the Excel version is set.
  ole::DispatchPtr GetSheetWorkbook(ole::Dispatch* worksheet);
  void GetSheetLimits(std::int32_t& columns, std::int32_t& rows) const;
  bool IsCubeOpen(const std::string& name);

  std::int32_t GetExcelVersion() const { return excel_version_; }
  std::uint32_t GetDataServerHandle() const { return data_server_; }
  // Whether a request changed a report of the workbook since it was last saved.
  bool IsDirty(ole::Dispatch* workbook);
  void ClearDirty(ole::Dispatch* workbook);
  // Marks the workbook of the cube a request changed.
  void SetDirty(const CWorkbookCube& cube);

  // Dispatch methods, in dispatch-identifier order.

  // 0, 3 for a worksheet of no cube, 43 when no label at the cell can be drilled.
  std::int32_t ZVDrill(const ole::BStr& cube_name, const ole::DispatchPtr& worksheet,
                       std::int32_t row, std::int32_t column);
  std::int32_t ZVQ(const ole::BStr& cube_name, const ole::BStr& context, const ole::BStr& measure,
                   const ole::DispatchPtr& workbook, const ole::BStr& cached, double& value,
                   const ole::BStr& currency);
  std::int32_t ZVQLabel(const ole::BStr& cube_name, const ole::BStr& dimension,
                        const ole::BStr& category, const ole::DispatchPtr& workbook,
                        const ole::BStr& cached, ole::BStr& label);
  std::int32_t SetQueryContext(std::int32_t sheet_handle, std::int32_t node_handle);
  std::int32_t GetContextInfo(std::int32_t sheet_handle, const ole::Variant& ids,
                              const ole::Variant& titles, const ole::Variant& flags);
  std::int32_t DeleteLevel(const ole::BStr& cube_name, const ole::DispatchPtr& worksheet,
                           std::int32_t row, std::int32_t column);
  std::int32_t DeleteCategory(const ole::BStr& cube_name, const ole::DispatchPtr& worksheet,
                              std::int32_t row, std::int32_t column);
  std::int32_t BeginDrag(const ole::Variant& ids);
  std::int32_t EndDrag(std::int32_t sheet_handle, std::int32_t a, std::int32_t b, std::int32_t c);
  std::int32_t CanDrop() const { return can_drop_ ? 1 : 0; }
  std::int32_t GetNumConnections() const { return static_cast<std::int32_t>(cubes_.size()); }
  std::int32_t DeleteConnection(std::int32_t) { return 1; }
  std::int32_t SetExcelVersion(std::int32_t version);
  std::int32_t AttachSheet(const ole::BStr& cube_name, const ole::DispatchPtr& worksheet,
                           bool update);
  std::int32_t ShowConnectionProperties(const ole::DispatchPtr& workbook);
  ole::BStr Serialize(const ole::DispatchPtr&) { return {}; }
  void ShowPreferences();
  ole::BStr GetWorkbookTitle(std::int32_t index);
  std::int32_t UnDo(std::int32_t level) { return level != 0 ? 0 : 3; }
  void SetEncodedQueryContext(const ole::BStr& cube_name, const ole::DispatchPtr& worksheet,
                              const ole::BStr& context);
  // A label of the axis the flags name, under the node that carries the parent's temporary index
  // (1: the axis root); 0, or 3 when there is no such cube, sheet or parent or no node is made.
  std::int32_t AddLabel(const ole::BStr& cube_name, const ole::DispatchPtr& workbook,
                        std::int32_t sheet_index, std::int32_t parent_index,
                        std::int32_t node_index, const ole::BStr& dimension,
                        const ole::BStr& category, std::int32_t flags);
  // An entry of the cube's category-code map: 0, or -1 without such a cube.
  std::int32_t AddMapEntry(const ole::BStr& cube_name, const ole::DispatchPtr& workbook,
                           const ole::BStr& key, const ole::BStr& code);
  std::int32_t InitCube(const ole::BStr& cube_name, const ole::DispatchPtr& workbook);
  // 0, 3 without the cube or the worksheet's sheet, or the status of an update that could not
  // lay the crosstab out (3, or the data server's), as RefreshSheet answers.
  std::int32_t UpdateSheet(const ole::BStr& cube_name, const ole::DispatchPtr& worksheet);
  std::int32_t SetSheetProperties(const ole::BStr& cube_name, const ole::DispatchPtr& worksheet,
                                  std::int32_t properties);
  // The worksheet's property word, as SetSheetProperties finds the sheet: 0, or 3 without the
  // cube or the worksheet's sheet (the word is then left alone).
  std::int32_t GetSheetProperties(const ole::BStr& cube_name, const ole::DispatchPtr& worksheet,
                                  std::int32_t& properties);
  std::int32_t SetCubeProperties(const ole::BStr& cube_name, const ole::DispatchPtr& workbook,
                                 std::int32_t flags, std::int32_t xcode_count);
  std::int32_t Explain(const ole::BStr& cube_name, const ole::DispatchPtr& workbook,
                       const ole::BStr& formula);
  std::int32_t RefreshSheet(const ole::BStr& cube_name, const ole::DispatchPtr& worksheet);
  void ZVError(std::int32_t status, ole::BStr& text);
  std::int32_t Open(ole::BStr& location, const ole::DispatchPtr& workbook, std::int32_t);
  void SetFormat(const ole::BStr&, const ole::DispatchPtr&, const ole::BStr&) {}
  ole::DispatchPtr GetSheetDisp(std::int32_t cube_index, std::int32_t sheet_index);
  // The title of the workbook cube whose sheet list holds the worksheet, by which the requests
  // that take a cube name find it; empty when no cube holds it.
  ole::BStr GetSheetCube(const ole::DispatchPtr& worksheet);
  // Whether that cube is open: UpdateSheet leaves the crosstab of a closed cube as it was.
  bool IsSheetCubeOpen(const ole::DispatchPtr& worksheet);
  // The title of the workbook cube that keeps the report read for the worksheet while the cube
  // could not be opened (the worksheet shows its cells, not a report); empty when none keeps one.
  ole::BStr GetKeptReportCube(const ole::DispatchPtr& worksheet);
  // Whether a file may be written over: false, after message 61476 ("File Open"), when it is an
  // open cube's file, which the data server holds open. For the add-in's own saves.
  bool CanReplaceFile(const ole::BStr& file);
  std::int32_t GetClientInstallType() const { return install_type_; }
  std::int32_t UpdateWBAdHocQueries(const ole::BStr& cube_name, const ole::DispatchPtr& workbook);
  std::int32_t AttachExcel8CommandBar(const ole::DispatchPtr& bar);
  std::int32_t SetActiveWorksheet(const ole::DispatchPtr& worksheet);
  std::int32_t SetInactiveWorksheet(const ole::DispatchPtr& worksheet);
  std::int32_t ConvertToQuery(const ole::DispatchPtr& worksheet);
  std::int32_t ExplainDataOnly(const ole::DispatchPtr& worksheet, std::int32_t column,
                               std::int32_t row);
  std::int32_t DrillThrough(const ole::DispatchPtr& worksheet, const ole::BStr& context,
                            const ole::BStr& measure);
  std::int32_t DrillThroughToDefault(const ole::DispatchPtr& worksheet, const ole::BStr& context,
                                     const ole::BStr& measure);
  // Asks nothing and does nothing: always 1.
  std::int32_t InitialiseAttachSheet(const ole::DispatchPtr&, bool) { return 1; }
  std::int32_t PurgeConnections();
  // PurgeConnections for the cubes of one workbook only: the add-in's "Purge" run by a workbook's
  // own modules, which must not close another workbook's cube it has not attached yet.
  std::int32_t PurgeWorkbookConnections(const ole::DispatchPtr& workbook);
  std::int32_t OverWriteWarning(const ole::DispatchPtr& worksheet,
                                const ole::DispatchPtr& workbook);
  std::int32_t OnUnprotectSheet(const ole::DispatchPtr& worksheet,
                                const ole::DispatchPtr& workbook);
  std::int32_t UndoUsed(std::int32_t level) { return level != 0 ? -1 : 3; }
  std::int32_t SetCrossTabParams(const ole::BStr& cube_name, const ole::DispatchPtr& workbook,
                                 std::int32_t sheet_index);
  void LoadPopup(std::int32_t sheet_handle, const ole::DispatchPtr& popup);
  bool GetDirty();
  // 0 when the report was published; 1 when it was not (a local cube, or the utility stored
  // nothing); 3 without a report sheet.
  std::int32_t PublishToMarqen(const ole::DispatchPtr& worksheet);
  std::int32_t GetDefaultSheetName(const ole::DispatchPtr& workbook, const ole::BStr& cube_name,
                                   ole::BStr& name);
  // 0 written, 1 not (the thread's last error is the file's status then, success when the file
  // was not what failed), 2 no worksheet, 3 the file is an open cube's (the user was told).
  std::int32_t WriteZVX(const ole::DispatchPtr& worksheet, const ole::Variant& file_name);
  void ExecuteXML(const ole::DispatchPtr& workbook, const ole::Variant& worksheet);
  void AppendXML(const ole::Variant& strings);
  std::int32_t ReadZVX(const ole::DispatchPtr& workbook, const ole::Variant& worksheet,
                       const ole::Variant& file_name);
  // Saves the worksheet's report as a report file, or its sub-cube as a cube file, under a name
  // the save dialog asks for: 0, 1 when the report file could not be written (the user was
  // told), 3 when the name is an open cube's file, or the sub-cube save's status. A file that
  // could not be written leaves the file service's status as the thread's last error.
  std::int32_t SaveAs(const ole::DispatchPtr& worksheet, const ole::DispatchPtr& workbook);

  // Query formulas outside the crosstabs (xl_server_query_formulas.cpp).

  // Sets the cached argument of every query formula outside the crosstabs of the workbook to the
  // value its cell shows; answers how many formulas changed.
  std::int32_t UpdateFormulasInWBook(const ole::DispatchPtr& workbook);
  // Replaces the cube argument `old_name` by `new_name` in the query formulas of the workbook
  // (and, without `query_formulas_only`, the name anywhere in other cells); answers how many
  // cells changed. A worksheet protected with a password is left as it is.
  std::int32_t RepointQueryFormulas(const std::string& old_name, const std::string& new_name,
                                    const ole::DispatchPtr& workbook, bool match_case,
                                    bool query_formulas_only, bool outside_crosstab_only);
  // The same for one worksheet.
  std::int32_t RepointSheetQueryFormulas(const std::string& old_name, const std::string& new_name,
                                         const ole::DispatchPtr& worksheet, bool match_case,
                                         bool query_formulas_only, bool outside_crosstab_only);

  // New worksheets and their names (xl_server_sheet_names.cpp).

  // A new, protected worksheet of the workbook with the add-in's handlers; given a cube, named
  // after it (or after `given_name`, made unique) and attached to it. Null for an unknown version.
  ole::DispatchPtr AddWorksheet(const ole::DispatchPtr& workbook, const std::string& cube_name,
                                bool attach, const std::string& given_name);
  // The first free name of the cube's short name, numbered "Name (2)", "Name (3)", ... 0, or 3.
  std::int32_t MakeDefaultSheetName(const ole::DispatchPtr& workbook, const std::string& cube_name,
                                    std::string& name);
  // The short name of a cube: a remote cube's last path piece, a cube file's title.
  static std::string GetSheetNameBase(const std::string& cube_name);
  // The name made free among the workbook's worksheets; an empty name stays empty.
  void MakeUniqueSheetName(const ole::DispatchPtr& workbook, std::string& name);

  // Saving a workbook's cubes and reports as macro modules (xl_server_save.cpp).

  // Writes the module files that rebuild the workbook's cubes and reports when it opens; answers
  // how many (0 when nothing needed saving or a file failed).
  std::int32_t Save(const ole::DispatchPtr& workbook);
  // The path of a file of the last save; null outside the list.
  ole::BStr GetFileNameAtIndex(std::int32_t index);
  // The texts of a cube's or a report's modules, the chain procedures of its XML last first and
  // then the module; answers how many, 0 (texts untouched) without a name, cube or sheet. A
  // report whose XML cannot be built answers 0 too.
  static std::int32_t BuildCubeModules(const std::string& name, CWorkbookCube* cube,
                                       std::vector<std::string>& texts);
  static std::int32_t BuildReportModules(const std::string& name, CSheetManager* sheet,
                                         CWorkbookCube* cube, std::vector<std::string>& texts);
  // The same for a report's XML and the name of its worksheet; 0 without a name or XML.
  static std::int32_t BuildReportTextModules(const std::string& name, const std::string& xml,
                                             const std::string& title,
                                             std::vector<std::string>& texts);
  // Appends the procedures that hand `xml` to AppendXML in pieces, the last first, named `base`
  // followed by `index`, `index` + 1, ...; answers the first one's name, empty for no text.
  static std::string BuildXMLChain(const std::string& xml, const std::string& base,
                                   std::int32_t index, std::vector<std::string>& texts);
  // Writes the text to a new module file of its own; false, after telling the user, on failure.
  static bool WriteModuleFile(const std::string& text, std::string& path);
  // The words that name the cause of a failed file write: the cause a user can act on, else the
  // platform's error code.
  static std::string FileFailureReason(std::uint32_t status);

  // The cube and report open dialog (xl_server_open_dialog.cpp).

  // The dialog library's request: the report group first when reports are offered, the cube
  // group, and the data server's file types.
  std::vector<std::uint8_t> BuildOpenDialogRequest(bool offer_reports) const;
  // Asks for a cube or a report: 0 with the location chosen (and `second_flag`, which a true
  // first flag clears), the dialog library's status, or 3 for an answer that cannot be read.
  std::uint16_t ShowOpenDialog(std::string& location, bool offer_reports, bool& second_flag);
  // Asks where a cube is now: the missing-cube dialog for a known location, the open dialog
  // without one (which may set `report`). 0, 2 with the location emptied when none was given,
  // or the open dialog's status.
  std::uint16_t FindMissingCube(std::string& location, bool& report);

  // Portable reports (xl_server_portable_reports.cpp).

  // Rebuilds the report file on a new worksheet of the workbook, converted by the report
  // converter: 0, 3 when it cannot be built, or the open dialog's status.
  std::uint16_t ConvertPortableReport(const std::string& path, const ole::DispatchPtr& workbook,
                                      bool report);
  // The title of the workbook cube the report file names (opened when it opens by itself); empty
  // for a text that names none, the path itself for a file that cannot be read.
  std::string GetReportCubeLocation(const std::string& path, const ole::DispatchPtr& workbook);
  // Opens a report file for reading: a regular file, not reached through a link.
  static bool OpenReportFile(win::UniqueFd& file, const std::string& path);
  // Its whole text, no longer than a document may be: ERROR_SUCCESS, ERROR_FILE_TOO_LARGE, or
  // the status of a file that did not open.
  static std::uint32_t ReadReportFile(const std::string& path, std::string& text);

  // Report files and report documents (xl_server_reports.cpp).

  // Rebuilds the report or cube properties of the XML buffer, which is emptied whatever happens.
  // Empty when rebuilt; else, in one sentence, why nothing was.
  std::string ExecuteXMLText(const ole::DispatchPtr& workbook, const ole::Variant& worksheet,
                             const std::string& cube_override);
  // Writes the sheet's report document to the file: 0, or 1 for any failure; `file_status`, when
  // given, gets the platform's status of writing the file (success when it was not written to).
  std::int32_t WriteReportFile(CSheetManager* sheet, const std::string& path,
                               std::uint32_t* file_status = nullptr);
  // The name of the workbook cube a report or cube-properties document names (the connection
  // given, else the document's own), as the user relocated it; empty for none.
  std::string DocumentCubeName(const CMetaNode& document, const std::string& connection);
  // A report read for the worksheet whose cube could not be opened is kept by the workbook cube,
  // as it was read, for the next save.
  void KeepUnopenedReport(const CMetaNode& document, const ole::DispatchPtr& workbook,
                          const ole::DispatchPtr& worksheet, const std::string& connection,
                          const std::string& text);
  // The workbook cube a read document names (opened for a report whose cube opens by itself);
  // null for a document of another kind or a connection that cannot be made.
  CWorkbookCube* FindReportCube(CMetaNode* document, const ole::DispatchPtr& workbook,
                                const std::string& connection);
  // What reading a report or cube-properties document tells: the cube it names, titled the same
  // way (empty for a text that is neither), whether it is a report, and the steps the reader took
  // on its axes.
  struct DocumentCubeRead {
    std::string cube;
    bool report = false;
    std::int32_t axis_steps = 0;
  };
  static DocumentCubeRead GetDocumentCube(const std::string& text);

  // The filter command bar of Excel 97 and 2000.

  // Whether a bar is held and still answers; a bar that no longer answers is let go.
  bool IsFilterBarAlive();
  // Deletes every control of the bar.
  void ClearFilterBar();
  // Shows only the disabled placeholder: "not a report worksheet" when true, else "cube not open".
  void ShowFilterPlaceholder(bool not_report);
  // Clears the bar and shows the sheet's filter line, one popup per context dimension.
  void ShowFilterLine(CWorkbookCube& cube, CSheetManager& sheet);
  // After the cube was opened again (or failed to): a bar showing the filter line of one of its
  // sheets shows it anew, or the closed cube's placeholder. Its popups named categories of the
  // dropped tree.
  void ShowFilterLineAgain(CWorkbookCube& cube);

  // The navigator over a report worksheet (xl_server_navigator.cpp): 0 when it ran (whatever the
  // person chose), 3 for a null worksheet, an unknown version, a worksheet without a crosstab or a
  // navigator that cannot be made.
  std::int32_t ShowNavigator(const ole::BStr& cube_name, const ole::DispatchPtr& worksheet);

  // Cell commands on a report's crosstab (xl_server_cell_requests.cpp).

  // Writes the selected crosstab cells again as query formulas: 0, or 3 when it does not start.
  std::int32_t ConvertToQueryExcel7(const ole::DispatchPtr& worksheet);
  std::int32_t ConvertToQueryExcel8(const ole::DispatchPtr& worksheet);
  std::int32_t ConvertToQueryExcel9(const ole::DispatchPtr& worksheet);

  // Drill-through requests and the engine's callbacks (xl_server_drill_through.cpp).

  // Each answers RequestDrill's status.
  std::int32_t DrillFromActiveCell(const ole::DispatchPtr& worksheet, bool force);
  std::int32_t DrillFromQuery(const ole::DispatchPtr& worksheet, const std::string& context,
                              const std::string& measure, bool force);
  std::int32_t OpenReportTarget(CDrillTarget* target, std::intptr_t source) override;
  CDrillThroughSheet* OpenCubeTarget(CDrillTarget* target, std::intptr_t source) override;
  std::string GetDefaultDirectory(std::intptr_t source) override;
  std::vector<std::string> GetCubeDirectories(std::intptr_t source) override;
  std::string LocateFile(const std::string& file) override;
  CDrillTarget* ChooseTarget(const CDrillTargetList& targets) override;
  std::int32_t ApplyDrillContext(CDrillThroughSheet* part, const std::string& context,
                                 const std::string& measure_label) override;
  CDrillThroughSheet* FindDrillThroughSheet(const std::string& connection, std::uint32_t measure_id,
                                            std::intptr_t source) override;
  void ShowError(const std::string& message) override;
  std::int32_t OpenPortableReportTarget(CDrillTarget* target, std::intptr_t source);
  // Removes a worksheet the server added; one the spreadsheet keeps stays as it is.
  void DeleteWorksheet(const ole::DispatchPtr& worksheet);
  std::int32_t OpenDesktopReportTarget(CDrillTarget* target, std::intptr_t source);
  // For each category with a dimension root, both titled: "<dimension>\t<category>\n".
  static std::string BuildReportFilter(const std::vector<ZVDSCategory*>& categories);
  // The file dialog's filter for a file of that name, by the extension after the last dot of its
  // last part; a name without one lists every file.
  static std::string LocateFileFilter(const std::string& file);

  // 1 when the cube is open, else the user's answer to connecting it (1 OK, 2 Cancel); 2 without
  // a cube.
  std::int32_t ConfirmConnect(CWorkbookCube* cube);

private:
  using CubeRef = std::shared_ptr<CWorkbookCube>;

  // A drilled cell as the engine takes it: category IDs ending in 0, the measure and its label.
  struct DrillCell {
    std::vector<std::uint32_t> ids;
    std::uint32_t measure_id = 0xFFFFFFFF;
    std::string measure_label;
  };

  void DeclareMethods();
  void StartDataServer();
  void ReadInstallType(const std::uint8_t* answer);

  // The live sheet and category node behind handles from outside; raise the automation
  // exception for a handle that is not one.
  std::pair<CWorkbookCube*, CSheetManager*> SheetFromHandle(std::int32_t handle);
  ZVDSCategory* NodeFromHandle(std::int32_t handle);
  // Whether both stand for one workbook: the same object, or two open workbooks of one name.
  bool IsSameWorkbook(ole::Dispatch* one, ole::Dispatch* other) const;

  // The cube list's own reference to a cube, which a request holds while it may run a nested
  // request (a prompt), so that a purge cannot delete the cube under it.
  CubeRef Hold(CWorkbookCube* cube);
  // Deletes the cubes not in use, of the workbook only when one is given; answers how many.
  std::int32_t PurgeCubes(ole::Dispatch* workbook);
  // The cube found by name for the worksheet's workbook, with its sheet manager; either null.
  std::pair<CWorkbookCube*, CSheetManager*> FindCubeAndSheet(const std::string& name,
                                                             ole::Dispatch* worksheet);
  std::int32_t RunWarning(const ole::DispatchPtr& worksheet, const ole::DispatchPtr& workbook,
                          const std::string& question);
  // Whether the location is a local cube's file that is there (a remote connection string names
  // none).
  static bool IsCubeFileThere(const std::string& location);
  // The cube of the location for the workbook, opened with the data server's two texts;
  // 16-bit status of the data server's open.
  std::uint16_t OpenCube(const std::string& location, ole::Dispatch* workbook, CWorkbookCube*& cube,
                         const std::string& first = {}, const std::string& second = {});
  CWorkbookCube* NewCube(const std::string& name, ole::Dispatch* workbook);
  // An open cube whose file changed on disk since it was opened is opened again, and each of its
  // worksheets but `except` (which the caller brings up to date) shows the new numbers.
  void ReopenIfFileChanged(CWorkbookCube& cube, ole::Dispatch* except);
  // The same, for the cubes other workbooks opened under the cube's name: their query formulas
  // and crosstabs answer from the file as it is now.
  void ReopenOtherWorkbooksCube(const CWorkbookCube& cube);
  // Whether the file is an open cube's file, as the file system resolves both.
  bool IsOpenCubeFile(const std::string& file);
  // IsOpenCubeFile, and when it is, message 61476 with "File Open".
  bool RefuseOpenCubeFile(const std::string& file);
  // The first cube of exactly that name for the workbook; without one, message 61464 is shown.
  CWorkbookCube* FindReferencedCube(const std::string& name, ole::Dispatch* workbook);
  // A node of the kind under the parent (which owns it); null for a kind no request makes.
  static CLabelNode* MakeLabelNode(BaseTypeNode::Type kind, std::int32_t flags,
                                   const std::string& dimension, const std::string& category,
                                   const std::string& text, std::uint32_t id, CLabelNode* parent);
  // Rows 1 to the crosstab's rows, columns 1 to its columns, of the first cube with a sheet
  // manager for the worksheet; none for a worksheet without a crosstab.
  std::optional<CellRect> CrosstabRegion(ole::Dispatch* worksheet);
  // The sum of the step's answers over the workbook's worksheets; 0 for an unknown version.
  template <class Step>
  std::int32_t SumOverWorksheets(const ole::DispatchPtr& workbook, Step step);
  std::int32_t UpdateSheetFormulas(const ole::DispatchPtr& worksheet);
  // Calculates again the query formulas outside the crosstabs of the cube's workbook that ask the
  // cube, so that they show what it answers now.
  void RecalcQueryFormulas(const CWorkbookCube& cube);
  // Opens the location for the workbook (Open); the cube, null when none opened. `current` is
  // the location as the open left it.
  CWorkbookCube* OpenForRefresh(const std::string& location, const ole::DispatchPtr& workbook,
                                std::string& current);

  // Whether a cube of the workbook still has a report worksheet or a kept report.
  bool HoldsReports(ole::Dispatch* workbook);
  // Writes the modules of the workbook's cubes and reports, then the main module, to files
  // listed in file_names_; false at the first file that fails.
  bool WriteWorkbookModules(ole::Dispatch* workbook);

  // The cube, opened when it is closed and the user agrees to connect it: 0 (`cube` is then the
  // cube opened), 2 when the user declined, 3 when it did not open.
  std::int32_t ConnectCube(CubeRef& cube, const ole::DispatchPtr& workbook);
  // The cube with a sheet for the worksheet, connected as above; null when none or not open.
  CubeRef ConnectSheetCube(const ole::DispatchPtr& worksheet, const ole::DispatchPtr& workbook);
  // The server sheet of the worksheet in the cube; null when it has none (any more).
  static CServerSheet* FindServerSheet(CWorkbookCube* cube, ole::Dispatch* worksheet);
  // The application's active cell as a one-based rectangle (column left, row top); all 0 when
  // the spreadsheet fails.
  CellRect ActiveCellOf(const ole::DispatchPtr& worksheet);
  // Whether drill-through may start from the cell: inside the crosstab, not under a rank or
  // calculated label.
  static bool IsDrillableCell(CWorkbookCube* cube, CServerSheet* sheet, const CellRect& cell);
  std::int32_t RunDrill(CWorkbookCube* cube, CServerSheet* sheet, DrillSource& source,
                        const DrillCell& cell, bool force);
  // Tells the user that the cell has no context to drill through from: 3.
  std::int32_t RefuseDrillCell();
  // 0 when a target was chosen (or the chooser cancelled, or the cube not connected); 3, after a
  // message, when the cell has no context or no target, or the target chosen did not open.
  std::int32_t RequestDrill(const ole::DispatchPtr& worksheet, const ole::BStr& context,
                            const ole::BStr& measure, bool force);
  // Whether the drilled worksheet is still a report of an open workbook: a prompt may have let
  // the user close it.
  bool IsSourceAlive(const DrillSource& source);
  // The source the engine handed back; the "Invalid pointer." exception for null.
  static DrillSource& SourceOf(std::intptr_t source);
  // The workbook cube and server sheet that carry the part; both null when none does.
  std::pair<CWorkbookCube*, CServerSheet*> FindDrillPart(CDrillThroughSheet* part);
  // Puts the nodes (and the measure) in the sheet's context and updates it: the context's status.
  std::int32_t SetDrillContext(CWorkbookCube& cube, CServerSheet& sheet,
                               const std::vector<ZVDSCategory*>& nodes,
                               const std::string& measure_code);
  // Writes the navigator's crosstab into the worksheet, or into a new worksheet of the workbook:
  // 0, or 3 when the worksheet has no sheet (any more).
  std::int32_t PlaceNavigatorResult(bool new_worksheet, CWorkbookCube& cube,
                                    const ole::DispatchPtr& worksheet,
                                    const ole::DispatchPtr& workbook, CSheetManager& result);
  // The converting of ConvertToQueryExcel7/8/9; `show_filter` after opening a closed cube.
  std::int32_t ConvertSelection(const ole::DispatchPtr& worksheet, bool show_filter);

  std::vector<CubeRef> cubes_;
  // The drill-through engine, which keeps each sheet's targets and default target.
  std::unique_ptr<CDrillThrough> drill_through_;
  // The module files of the last save, for the add-in to import.
  std::vector<std::string> file_names_;
  // The workbooks with unsaved changes. The server keeps them, not the cubes, since a purge may
  // drop the cube a change was made with while the change is still unsaved.
  std::vector<ole::DispatchPtr> dirty_workbooks_;
  bool can_drop_ = false;
  ole::Variant dragged_ids_;
  std::int32_t excel_version_ = -1;
  std::uint32_t data_server_ = 0;
  std::unordered_map<std::string, std::string> cube_names_;
  std::int32_t install_type_ = 0;
  std::string xml_buffer_;
  bool xml_started_ = false;
  // The add-in's command bar that shows the filter line; empty until attached and once dead.
  ole::DispatchPtr filter_bar_;
  // The sheet whose filter line the bar shows; none while it shows a placeholder.
  ole::Handle filter_line_sheet_ = ole::kNoHandle;
};
