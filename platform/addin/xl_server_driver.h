// The add-in's side of the server's two automation objects: the Application object, through which
// the add-in ties the server to the spreadsheet and obtains the report server, and the report
// server itself. Both are driven by dispatch identifier only, as the add-in binds them, so a
// process boundary between add-in and server later changes nothing here.
#pragma once

#include <cstdint>
#include <string>

#include "ole/dispatch_driver.h"

namespace addin {

class ApplicationDriver : public ole::DispatchDriver {
public:
  using ole::DispatchDriver::DispatchDriver;

  void SetMainWindowHandle(std::int32_t window);
  // Null when the server could not make one.
  ole::DispatchPtr CreateServer();
  void AttachDataPump(ole::DispatchPtr pump);
  void DetachDataPump();
  // The server's About box, modal.
  void About();
  // The installation's help file (false when the server said it could not open it), on-line
  // book, quick tour and web page.
  bool RunHelp();
  void RunBooksOnLine();
  void RunQuickTour();
  void ShowValtraneWeb();
};

// The report server's requests the add-in's commands and worksheet functions use; every answer
// is the request's own status or value.
class XLServerDriver : public ole::DispatchDriver {
public:
  using ole::DispatchDriver::DispatchDriver;

  std::int32_t SetExcelVersion(std::int32_t version);
  // The options sheet over the user's preferences, modal.
  void ShowPreferences();
  // The handle of the workbook's cube of that name, made (not yet open) when it has none.
  std::int32_t InitCube(const std::string& cube, ole::DispatchPtr workbook);
  // The cube's handle, 0 when it could not be opened; `location` comes back as the server names
  // the cube.
  std::int32_t Open(std::string& location, ole::DispatchPtr workbook);
  std::int32_t AttachSheet(const std::string& cube, ole::DispatchPtr worksheet, bool update);
  std::int32_t GetNumConnections();
  // The worksheet at the index of the sheet list of the cube at the index; null for none.
  ole::DispatchPtr GetSheetDisp(std::int32_t cube_index, std::int32_t sheet_index);
  // The name of the cube whose sheet list holds the worksheet, however its report came there;
  // empty for a worksheet that holds no report.
  std::string GetSheetCube(ole::DispatchPtr worksheet);
  // Whether that cube is open; an update leaves the crosstab of a closed one as it was.
  bool IsSheetCubeOpen(ole::DispatchPtr worksheet);
  // The cube whose report was read for the worksheet while it could not be opened; empty when
  // no cube keeps one.
  std::string GetKeptReportCube(ole::DispatchPtr worksheet);
  // Whether the file may be written over: false, after the server said so, when it is an open
  // cube's file.
  bool CanReplaceFile(const std::string& path);
  std::int32_t UpdateSheet(const std::string& cube, ole::DispatchPtr worksheet);
  std::int32_t SetSheetProperties(const std::string& cube, ole::DispatchPtr worksheet,
                                  std::int32_t properties);
  // The worksheet's property word, set only when the answer is 0 (3: no such cube or sheet).
  std::int32_t GetSheetProperties(const std::string& cube, ole::DispatchPtr worksheet,
                                  std::int32_t& properties);
  std::int32_t RefreshSheet(const std::string& cube, ole::DispatchPtr worksheet);
  // The navigator over the worksheet's crosstab, modal; its result is placed by the server.
  std::int32_t ShowNavigator(const std::string& cube, ole::DispatchPtr worksheet);
  // The number of query formulas whose cached argument was set to what their cell shows.
  std::int32_t UpdateFormulasInWBook(ole::DispatchPtr workbook);
  // The worksheet's report written to the file: 0, 1 (no report or no file), 2 (no worksheet),
  // 3 (an open cube's file; the server said so).
  std::int32_t WriteZVX(ole::DispatchPtr worksheet, const std::string& path);
  // The worksheet's report or sub-cube saved under a name the save dialog asks for: 0, 1 (the
  // report file was not written), 3 (the name is an open cube's file), or the sub-cube save's
  // status (the data server's status of a sub-cube not saved).
  std::int32_t SaveAs(ole::DispatchPtr worksheet, ole::DispatchPtr workbook);
  // The report file rebuilt on the worksheet, or on a new one when none is given.
  std::int32_t ReadZVX(ole::DispatchPtr workbook, ole::DispatchPtr worksheet,
                       const std::string& path);
  // The number of module files the workbook's reports were written to; 0 when none were.
  std::int32_t Save(ole::DispatchPtr workbook);
  // The path of a module file of the last Save; empty past the last.
  std::string GetFileNameAtIndex(std::int32_t index);
  // The workbook's cubes that no worksheet or formula of it uses are closed; another
  // workbook's stay.
  std::int32_t PurgeWorkbookConnections(ole::DispatchPtr workbook);
  // A piece of a document, as an array of texts of the spreadsheet version's kind.
  void AppendXML(ole::Variant strings);
  // The document gathered rebuilt for the workbook, on the worksheet when one is given.
  void ExecuteXML(ole::DispatchPtr workbook, ole::Variant worksheet);
  std::int32_t ZVDrill(const std::string& cube, ole::DispatchPtr worksheet, std::int32_t row,
                       std::int32_t column);
  std::int32_t DeleteLevel(const std::string& cube, ole::DispatchPtr worksheet, std::int32_t row,
                           std::int32_t column);
  std::int32_t DeleteCategory(const std::string& cube, ole::DispatchPtr worksheet, std::int32_t row,
                              std::int32_t column);
  std::int32_t SetQueryContext(std::int32_t sheet, std::int32_t node);
  // Runs the cube connections dialog over the workbook's cubes; always 0.
  std::int32_t ShowConnectionProperties(ole::DispatchPtr workbook);
  // Publishes the worksheet's report through the publishing utility; 3 without a report.
  std::int32_t PublishToMarqen(ole::DispatchPtr worksheet);
  // Shows what the query formula asks for; 3 for no query formula or no such cube.
  std::int32_t Explain(const std::string& cube, ole::DispatchPtr workbook,
                       const std::string& formula);
  // Shows what the crosstab cell stands for; 3 outside the crosstab or without a report.
  std::int32_t ExplainDataOnly(ole::DispatchPtr worksheet, std::int32_t column, std::int32_t row);
  // Writes the selected crosstab cells as query formulas; 3 without a report.
  std::int32_t ConvertToQuery(ole::DispatchPtr worksheet);
  // Drills through from the active cell, or from a query formula's encoded context and measure
  // when given, to the default target when asked; always 0.
  std::int32_t DrillThrough(ole::DispatchPtr worksheet, bool to_default,
                            const std::string& context = {}, const std::string& measure = {});
  void LoadPopup(std::int32_t sheet, ole::DispatchPtr popup);
  std::int32_t AttachExcel8CommandBar(ole::DispatchPtr bar);
  std::int32_t SetActiveWorksheet(ole::DispatchPtr worksheet);
  std::int32_t SetInactiveWorksheet(ole::DispatchPtr worksheet);
  std::int32_t ZVQ(const std::string& cube, const std::string& context, const std::string& measure,
                   ole::DispatchPtr workbook, const std::string& cached, double& value,
                   const std::string& currency);
  std::int32_t ZVQLabel(const std::string& cube, const std::string& dimension,
                        const std::string& category, ole::DispatchPtr workbook,
                        const std::string& cached, std::string& label);
  std::string ZVError(std::int32_t status);
};

}  // namespace addin
