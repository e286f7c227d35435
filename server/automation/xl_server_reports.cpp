// Report documents in and out of the server: the XML buffer the add-in fills piece by piece and
// has rebuilt into a report sheet or a cube's properties, report files written from a sheet and
// read back, and the workbook cube a document names.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "nodes/sheet/sheet_manager.h"
#include "server/automation/server_module.h"
#include "server/automation/xl_server.h"
#include "server/excel/server_sheet.h"
#include "server/excel/workbook_cube.h"
#include "ui/file_dialog.h"
#include "win/file_status.h"
#include "win/home.h"
#include "win/last_error.h"
#include "win/modal.h"
#include "xmltr/meta/meta_report_nodes.h"
#include "xmltr/translator/xml_translator.h"
#include "xmltr/xml/xml_element.h"

using namespace ole;

namespace {

// ReadZVX's answer for a file that was read into no report.
constexpr std::int32_t kStatusNotRead = 3;
// WriteZVX's answer for the file of an open cube, as SaveAs answers it.
constexpr std::int32_t kStatusFileOpen = 3;

// The buffer grows no further than a document the reader would still take, plus one byte so
// that the reader refuses it.
void AppendBounded(std::string& buffer, const std::string& piece) {
  const std::size_t room =
      kMaxXMLTextLength + 1 - std::min<std::size_t>(buffer.size(), kMaxXMLTextLength + 1);
  buffer.append(piece, 0, std::min(room, piece.size()));
}

// The text of one array element: a string as it is, anything else converted to one.
std::string ElementText(const SafeArray& array, std::int32_t index) {
  Variant element;
  if (FAILED(array.Get(index, element))) return {};
  if (element.Vt() != VT_BSTR && FAILED(element.ChangeType(VT_BSTR))) return {};
  return element.AsBStr().Text();
}

// The worksheet a VARIANT refers to, null when it refers to none.
DispatchPtr WorksheetOf(const Variant& worksheet) {
  if (worksheet.Vt() != VT_DISPATCH) return {};
  return worksheet.AsDispatch();
}

std::string ConnectionOf(const CMetaReportNode& document) {
  switch (document.m_nConnectionType) {
    case 2: return "ZVDSRemote;" + document.m_strCubeLocation + ";" + document.m_strCubeName;
    case 1: return document.m_strCubeLocation + document.m_strCubeName;
    default: return {};
  }
}

// The report file a person picks in the open file dialog; empty when none was picked.
std::string ChooseReportFile() {
  ui::CFileDialog dialog(true, {}, {}, ui::OFN_LONGNAMES | ui::OFN_FILEMUSTEXIST,
                         "Zorvane Portable Reports (*.zvx)|*.zvx|");
  return dialog.DoModal() == ui::IDOK ? dialog.GetPathName() : std::string();
}

}  // namespace

void XLServer::AppendXML(const Variant& strings) {
  const VARTYPE expected = excel_version_ == 7                          ? (VT_ARRAY | VT_VARIANT)
                           : excel_version_ == 8 || excel_version_ == 9 ? (VT_ARRAY | VT_BSTR)
                                                                        : VT_EMPTY;
  if (expected == VT_EMPTY || strings.IsByRef() || strings.Vt() != expected) return;
  const SafeArray& array = strings.AsArray();
  std::int32_t lower = 0, upper = -1;
  if (FAILED(array.GetLBound(1, lower)) || FAILED(array.GetUBound(1, upper))) return;
  if (!xml_started_) {
    xml_started_ = true;
    xml_buffer_.clear();
  }
  for (std::int32_t i = lower; i <= upper; ++i) AppendBounded(xml_buffer_, ElementText(array, i));
}

void XLServer::ExecuteXML(const DispatchPtr& workbook, const Variant& worksheet) {
  ExecuteXMLText(workbook, worksheet, {});
}

// A document lacking a required part rebuilds nothing further: the sheet is neither updated
// nor left half applied.
std::string XLServer::ExecuteXMLText(const DispatchPtr& workbook, const Variant& worksheet,
                                     const std::string& cube_override) {
  const DispatchPtr self(this);
  const std::string text = std::move(xml_buffer_);
  xml_buffer_.clear();
  xml_started_ = false;
  XMLTranslator translator;
  CMetaNode* document = translator.ReadXML(text);
  if (!document) return translator.GetReadError();
  CWorkbookCube* cube = FindReportCube(document, workbook, cube_override);
  if (!cube) {
    KeepUnopenedReport(*document, workbook, WorksheetOf(worksheet), cube_override, text);
    return ServerString(IDS_REPORT_CUBE_NOT_OPENED);
  }
  const CubeRef held = Hold(cube);
  if (document->Type() == kMetaCubeRoot) {
    cube->LoadCubeProperties(document);
    return {};
  }
  DispatchPtr target = WorksheetOf(worksheet);
  if (!target) {
    const auto& report = static_cast<const CMetaReportNode&>(*document);
    std::string given;
    if (report.m_bNativeReport)
      given = report.m_strTitle.empty() ? cube->GetTitle() : report.m_strTitle;
    target = AddWorksheet(workbook, cube->GetTitle(), false, given);
    if (!target) return ServerString(IDS_REPORT_NO_WORKSHEET);
  }
  CSheetManager* sheet = cube->FindSheet(target.Get());
  if (!sheet) {
    const std::int32_t index = cube->AddSheet(target.Get(), false);
    sheet = index >= 0 ? cube->GetSheetAtIndex(index) : nullptr;
  }
  // The report's display currencies are the cube's, which every worksheet of the cube shares.
  const CWorkbookCube::DisplayCurrencies currencies = cube->GetDisplayCurrencies();
  if (!sheet || static_cast<CServerSheet*>(sheet)->ApplyReportXML(cube, document) != 0)
    return ServerString(IDS_REPORT_INCOMPLETE);
  // The worksheet shows this report from now on: no other cube of the workbook writes into it,
  // and the crosstab of the former one goes before this one is written.
  for (const CubeRef& other : std::vector(cubes_)) {
    if (other.get() != cube && other->IsWorkbook(workbook.Get())) other->RemoveSheet(target.Get());
  }
  if (IsFilterBarAlive()) ShowFilterLine(*cube, *sheet);
  // The in-rank flags are those the report was saved with (ApplyReportXML): deciding them again
  // from the ordinals would show another crosstab.
  if (sheet->GetAutoUpdate()) sheet->UpDate(cube, nullptr, false);
  cube->UpdateSheetsIfCurrenciesChanged(currencies, target.Get());
  return {};
}

// The cube-properties node extends the report node, so both name their cube alike.
XLServer::DocumentCubeRead XLServer::GetDocumentCube(const std::string& text) {
  XMLTranslator translator;
  const CMetaNode* document = translator.ReadXML(text);
  const std::uint64_t type = document ? document->Type() : kMetaNull;
  DocumentCubeRead read{{}, type == kMetaReportRoot, translator.GetAxisSteps()};
  if (type == kMetaReportRoot || type == kMetaCubeRoot)
    read.cube = ConnectionOf(static_cast<const CMetaReportNode&>(*document));
  return read;
}

std::string XLServer::DocumentCubeName(const CMetaNode& document, const std::string& connection) {
  std::string text = connection;
  if (text.empty()) text = ConnectionOf(static_cast<const CMetaReportNode&>(document));
  if (const auto mapped = cube_names_.find(text);
      !text.empty() && mapped != cube_names_.end() && !mapped->second.empty()) {
    text = mapped->second;
  }
  return text;
}

void XLServer::KeepUnopenedReport(const CMetaNode& document, const DispatchPtr& workbook,
                                  const DispatchPtr& worksheet, const std::string& connection,
                                  const std::string& text) {
  // A worksheet that shows a report keeps it: the one read did not replace it.
  if (!worksheet || document.Type() != kMetaReportRoot ||
      FindCubeBySheet(worksheet.Get(), workbook.Get())) {
    return;
  }
  const std::string name = DocumentCubeName(document, connection);
  CWorkbookCube* cube = name.empty() ? nullptr : FindCube(name, workbook.Get());
  if (cube && !cube->IsOpen()) cube->KeepReport(worksheet.Get(), text);
}

CWorkbookCube* XLServer::FindReportCube(CMetaNode* document, const DispatchPtr& workbook,
                                        const std::string& connection) {
  const std::uint64_t type = document ? document->Type() : kMetaNull;
  if (type != kMetaCubeRoot && type != kMetaReportRoot) return nullptr;
  const std::string text = DocumentCubeName(*document, connection);
  // A document of another connection kind names no cube.
  if (text.empty()) return nullptr;
  CWorkbookCube* cube = FindCube(text, workbook.Get());
  if (!cube) cube = NewCube(text, workbook.Get());
  if (type != kMetaReportRoot || !cube->GetAutoLoad()) return cube;
  BStr location(text);
  const Handle handle = Open(location, workbook, 0);
  const auto found = std::ranges::find(cubes_, handle, &CWorkbookCube::GetHandle);
  return handle != kNoHandle && found != cubes_.end() ? found->get() : nullptr;
}

std::int32_t XLServer::WriteReportFile(CSheetManager* sheet, const std::string& path,
                                       std::uint32_t* file_status) {
  if (file_status) *file_status = win::ERROR_SUCCESS;
  if (!sheet || path.empty()) return 1;
  ZVDSCube* cube = sheet->GetRootNode(CSheetManager::kColumnAxis)->GetCube();
  const std::string title = sheet->GetTitle();
  const std::string text = static_cast<CServerSheet*>(sheet)->GetReportXML(cube, &title);
  if (text.empty()) return 1;
  // Replaced atomically: a failed write never leaves the former file cut short.
  const std::uint32_t status = win::WriteFileAtomically(path, text, win::kSharedFileMode);
  if (file_status) *file_status = status;
  return status == win::ERROR_SUCCESS ? 0 : 1;
}

std::int32_t XLServer::WriteZVX(const DispatchPtr& worksheet, const Variant& file_name) {
  if (!worksheet) return 2;
  CWorkbookCube* cube = FindCubeBySheet(worksheet.Get(), nullptr);
  CSheetManager* sheet = cube ? cube->FindSheet(worksheet.Get()) : nullptr;
  const std::string path = file_name.Vt() == VT_BSTR ? file_name.AsBStr().Text() : std::string();
  // The data server holds an open cube's file: it is not written over, as through SaveAs.
  if (sheet && RefuseOpenCubeFile(path)) return kStatusFileOpen;
  // The caller learns why the file was not written as from a system call: the last error.
  std::uint32_t file_status = win::ERROR_SUCCESS;
  const std::int32_t result = WriteReportFile(sheet, path, &file_status);
  win::SetLastError(file_status);
  return result;
}

// A file that cannot be read or rebuilt is named in a message, and answers 3 so that the caller
// knows no report came of it.
std::int32_t XLServer::ReadZVX(const DispatchPtr& workbook, const Variant& worksheet,
                               const Variant& file_name) {
  std::string path = file_name.Vt() == VT_BSTR ? file_name.AsBStr().Text() : std::string();
  if (path.empty()) path = ChooseReportFile();
  if (path.empty()) return 0;
  std::string text;
  std::string failure;
  const std::uint32_t status = ReadReportFile(path, text);
  if (status == win::ERROR_SUCCESS) {
    xml_buffer_ = std::move(text);
    failure = ExecuteXMLText(workbook, worksheet, {});
  } else if (status == win::ERROR_FILE_TOO_LARGE) {
    failure = ServerString(IDS_REPORT_FILE_TOO_LARGE);
  } else {
    failure = FormatServerString(IDS_REPORT_FILE_NOT_OPENED, {win::FileStatusText(path, status)});
  }
  if (failure.empty()) return 1;
  win::AfxMessageBox(FormatServerString(IDS_UNABLE_TO_READ_REPORT, {path, failure}),
                     win::MB_ICONEXCLAMATION);
  return kStatusNotRead;
}
