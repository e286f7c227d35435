// Saving a workbook's cubes and reports as macro modules: the workbook carries, in its own macro
// language, the code that hands each cube's properties and each report's XML back to the server
// when it opens. The server writes one module text per file; the add-in imports the files in the
// order of the file-name list and deletes them.
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "nodes/sheet/sheet_manager.h"
#include "server/automation/server_module.h"
#include "server/automation/xl_server.h"
#include "server/excel/server_sheet.h"
#include "server/excel/workbook_cube.h"
#include "win/exception.h"
#include "win/home.h"
#include "win/last_error.h"
#include "win/modal.h"

using namespace ole;

namespace {

// The module files live in a folder of the home folder, private to the user, so their names
// need not be secret; they are still made new, never opened over a file or through a link.
constexpr std::string_view kModuleFolder = "modules";
constexpr std::string_view kModulePrefix = "ZVXLTmp";
constexpr std::size_t kModuleDigits = 8;
// A module file this old is a left-over of a save whose import never ended; a younger one may
// belong to a save another process is still importing.
constexpr auto kStaleModuleAge = std::chrono::hours(1);

constexpr std::size_t kPieceLength = 255;
constexpr std::size_t kPiecesPerProcedure = 500;

// The fixed lines of the main module, before the run lines of the cube and report modules,
// between them and the error message, and after it.
constexpr std::string_view kMainStart[] = {
    "Option Explicit",
    "",
    "Sub Auto_Open()",
    " 'Valtrane, ZVXL. If Auto_Open already exists the following code should",
    " 'be cut and pasted into that location",
    "",
    " On Error GoTo ErrorHandler",
    " Dim lRes As Long",
    " lRes = Run(\"IsInstalled\")",
    "",
    " ThisWorkbook.OnSave = \"OnZVXLSaveHandler\"",
    " Application.ScreenUpdating = False",
    " lRes = Run(\"Purge\")",
    "",
    " lRes = Run(\"UpdateLinksToZVQ\")",
    "",
};
constexpr std::string_view kMainRecalculation[] = {
    "",
    " 'See if we need to force cells to re-calculate.",
    " Dim wSheet As Worksheet",
    " Dim ZVQCell As Range",
    "",
    " For Each wSheet In ThisWorkbook.Worksheets",
    "  Set ZVQCell = wSheet.UsedRange.Find(\"=ZVQ\", , xlFormulas, xlPart, , , True)",
    "  If Not ZVQCell Is Nothing Then",
    "   If IsError(ZVQCell.Value) Then",
    "    RecalcZVQs wSheet",
    "    Exit For",
    "   End If",
    "  End If",
    " Next wSheet",
    "",
    " Application.ScreenUpdating = True",
    "",
    " Exit Sub",
    "",
    " ErrorHandler:",
};
constexpr std::string_view kMainEnd[] = {
    "",
    " 'End of code that should be moved if Auto_Open already exists",
    "End Sub",
    "",
    "",
    "Sub RecalcZVQs(Optional wSheet As Variant)",
    " 'Force all ZVQ functions in the worksheet (or whole workbook) to recalculate.",
    "",
    " If IsMissing(wSheet) Then",
    "  Dim wS As Worksheet",
    "  For Each wS In ThisWorkbook.Worksheets",
    "   wS.UsedRange.Replace \"=ZVQ\", \"=ZVQ\", xlPart, , True",
    "  Next wS",
    " Else",
    "  wSheet.UsedRange.Replace \"=ZVQ\", \"=ZVQ\", xlPart, , True",
    " End If",
    "End Sub",
    "",
    "",
};

// Module files are text files of the spreadsheet's platform: every line ends in CR LF.
void AddLines(std::string& module, std::span<const std::string_view> lines) {
  for (const std::string_view line : lines) module.append(line).append("\r\n");
}

void AddLines(std::string& module, std::initializer_list<std::string_view> lines) {
  AddLines(module, std::span(lines.begin(), lines.size()));
}

std::string RunLine(const std::string& procedure) { return " Run \"" + procedure + "\""; }

std::string Numbered(const std::string& base, std::size_t number) {
  return base + std::to_string(number);
}

// A text as a string expression of the macro language: quotation marks doubled, and control
// characters joined in as Chr(n), so that no character of a name can end the line and turn
// the rest into code.
std::string StringExpression(const std::string& text) {
  std::string expression;
  bool quoted = false;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    const bool control = byte < 0x20 || byte == 0x7F;
    if (quoted == control) {
      if (quoted) expression += '"';
      if (!expression.empty()) expression += " & ";
      if (!control) expression += '"';
      quoted = !control;
    }
    if (control) {
      expression += "Chr(" + std::to_string(byte) + ")";
    } else {
      expression += c;
      if (c == '"') expression += '"';
    }
  }
  if (quoted) expression += '"';
  return expression.empty() ? "\"\"" : expression;
}

// The XML as the constants of a chain carry it: quotation marks doubled, line feeds as blanks,
// carriage returns left out, so that every piece fits on one line.
std::string ChainText(const std::string& xml) {
  std::string text;
  text.reserve(xml.size());
  for (const char c : xml) {
    if (c == '\r') continue;
    text += c == '\n' ? ' ' : c;
    if (c == '"') text += '"';
  }
  return text;
}

// The length of the piece that starts at `from`: 255 characters, or 256 when the 255th opens a
// doubled quotation mark, so that no constant ends between the two; the rest when it is shorter.
// Pieces start on whole pairs, so the marks before `from` need not be counted.
std::size_t PieceLength(std::string_view text, std::size_t from) {
  if (text.size() - from <= kPieceLength) return text.size() - from;
  const std::size_t last = from + kPieceLength - 1;
  if (text[last] != '"') return kPieceLength;
  std::size_t run = 0;
  while (last - run > from && text[last - run - 1] == '"') ++run;
  return run % 2 == 0 ? kPieceLength + 1 : kPieceLength;
}

// One chain procedure: its pieces as an array handed to AppendXML, then the next procedure.
std::string ChainProcedure(const std::string& name, const std::vector<std::string_view>& pieces,
                           const std::string& next) {
  std::string module;
  AddLines(module, {"", "", "Sub " + name + "()", "",
                    " Dim strXML(" + std::to_string(pieces.size()) + ") As String", ""});
  for (std::size_t j = 0; j < pieces.size(); ++j) {
    AddLines(module, {" strXML(" + std::to_string(j) + ") = \"" + std::string(pieces[j]) + "\""});
  }
  AddLines(module, {"", " Run \"AppendXML\", strXML"});
  if (!next.empty()) AddLines(module, {"", RunLine(next)});
  AddLines(module, {"", "End Sub", ""});
  return module;
}

std::string CubeModule(const std::string& name, const std::string& chain) {
  std::string module;
  AddLines(module, {"", "", "Sub " + name + "()", ""});
  if (!chain.empty()) {
    AddLines(module, {RunLine(chain), "", " Run \"ExecuteXML\", ThisWorkbook.Name, -1"});
  }
  AddLines(module, {"", "End Sub", "", ""});
  return module;
}

// A report always has its chain: a report without XML is not saved at all.
std::string ReportModule(const std::string& name, const std::string& chain,
                         const std::string& title) {
  std::string module;
  AddLines(module, {"",
                    "",
                    "Sub " + name + "()",
                    "",
                    " Dim wSheet As Worksheet",
                    " Dim lSheetIndex As Long",
                    " Dim lIndex As Long",
                    "",
                    RunLine(chain),
                    "",
                    " 'Get our sheet index",
                    " Set wSheet = ThisWorkbook.Worksheets(" + StringExpression(title) + ")",
                    " lSheetIndex = wSheet.Index",
                    "",
                    " Run \"ExecuteXML\", ThisWorkbook.Name, lSheetIndex",
                    "",
                    " 'Set up the event handlers",
                    " wSheet.OnDoubleClick = \"OnZVXLDoubleClickHandler\"",
                    " wSheet.OnSheetActivate = \"OnZVXLSetSheetActive\"",
                    " wSheet.OnSheetDeactivate = \"OnZVXLSetSheetNotActive\"",
                    "",
                    "End Sub",
                    "",
                    ""});
  return module;
}

// Module files.

std::string NewModuleFileName() {
  static std::random_device source;
  char digits[kModuleDigits + 1];
  std::snprintf(digits, sizeof digits, "%08X", static_cast<unsigned>(source()));
  return std::string(kModulePrefix) + digits;
}

bool IsModuleFileName(std::string_view name) {
  return name.size() == kModulePrefix.size() + kModuleDigits && name.starts_with(kModulePrefix) &&
         name.substr(kModulePrefix.size()).find_first_not_of("0123456789ABCDEF") ==
             std::string_view::npos;
}

std::string HomeName(std::string_view leaf) {
  return std::string(kModuleFolder) + "/" + std::string(leaf);
}

// The number the platform's file errors give their cause.
std::int32_t FileErrorCause(std::uint32_t status) {
  switch (status) {
    case win::ERROR_FILE_NOT_FOUND: return 2;
    case win::ERROR_PATH_NOT_FOUND:
    case win::ERROR_INVALID_NAME:
    case win::ERROR_BAD_PATHNAME:
    case win::ERROR_DIRECTORY:
    case win::ERROR_FILENAME_EXCED_RANGE: return 3;
    case win::ERROR_TOO_MANY_OPEN_FILES: return 4;
    case win::ERROR_ACCESS_DENIED:
    case win::ERROR_BAD_FILE_TYPE:
    case win::ERROR_FILE_READ_ONLY: return 5;
    case win::ERROR_DISK_FULL: return 13;
    default: return 1;
  }
}

// The words of the causes a user can act on; empty for any other. A file-size limit has no
// cause number of its own (it is a generic failure), yet it is one a user can act on.
std::string ActionableCause(std::uint32_t status) {
  switch (FileErrorCause(status)) {
    case 3: return ServerString(IDS_INVALID_PATH);
    case 5: return ServerString(IDS_ACCESS_DENIED);
    case 13: return ServerString(IDS_DISK_FULL);
    default: return status == win::ERROR_FILE_TOO_LARGE ? "The file is too large" : "";
  }
}

// The causes a user can act on get a line that names them.
void ShowModuleFileFailure(const std::string& path, std::uint32_t status) {
  const std::int32_t cause = FileErrorCause(status);
  std::string text = FormatServerString(IDS_MODULE_FILE_FAILED, {path, std::to_string(cause)});
  if (const std::string words = ActionableCause(status); !words.empty()) text += "\n" + words;
  win::AfxMessageBox(text);
}

// Writes the text and closes the file, so a failed close counts as a failed write.
std::uint32_t WriteAndClose(win::UniqueFd file, std::string_view text) {
  std::uint32_t status = win::WriteAll(file.get(), text);
  if (::close(file.release()) != 0 && status == win::ERROR_SUCCESS) {
    status = win::StatusFromErrno(errno);
  }
  return status;
}

void DeleteModuleFiles(const std::vector<std::string>& paths) {
  for (const std::string& path : paths) {
    win::DeleteHomeFile(HomeName(std::filesystem::path(path).filename().string()));
  }
}

// Removes the module files that saves whose import never ended left behind, in any process,
// once they are old enough that no import can still want them.
void RemoveStaleModuleFiles() {
  namespace fs = std::filesystem;
  const std::string home = win::HomeFolder();
  std::error_code error;
  const fs::path folder = fs::path(home) / kModuleFolder;
  if (home.empty() || !fs::is_directory(fs::symlink_status(folder, error))) return;
  const auto now = fs::file_time_type::clock::now();
  for (fs::directory_iterator entry(folder, error), end; !error && entry != end;
       entry.increment(error)) {
    const std::string name = entry->path().filename().string();
    if (IsModuleFileName(name) && entry->is_regular_file(error) &&
        now - entry->last_write_time(error) >= kStaleModuleAge) {
      win::DeleteHomeFile(HomeName(name));
    }
  }
}

}  // namespace

std::int32_t XLServer::Save(const DispatchPtr& workbook) {
  const DispatchPtr self(this);
  // The files of the last save are imported by now, or never will be.
  DeleteModuleFiles(file_names_);
  file_names_.clear();
  RemoveStaleModuleFiles();
  // A renamed or moved report worksheet changes no report, yet its module looks the worksheet
  // up by the name it had: a workbook that holds reports gets new modules at every save.
  // A save with nothing to write answers 0 as a failed one does; the caller tells them apart by
  // the last error, which a failed save leaves as why it failed, as a system call would.
  win::SetLastError(win::ERROR_SUCCESS);
  if (!IsDirty(workbook.Get()) && !HoldsReports(workbook.Get())) return 0;
  PurgeConnections();
  try {
    UpdateFormulasInWBook(workbook);
  } catch (const win::PlatformException&) {
    // Cached arguments that cannot be refreshed keep their values; the reports are still saved.
  }
  win::SetLastError(win::ERROR_SUCCESS);
  if (!WriteWorkbookModules(workbook.Get())) {
    const std::uint32_t status = win::GetLastError();
    win::AfxMessageBox(ServerString(IDS_SAVE_CONNECTIONS_FAILED));
    DeleteModuleFiles(file_names_);
    file_names_.clear();
    win::SetLastError(status == win::ERROR_SUCCESS ? win::ERROR_GEN_FAILURE : status);
    return 0;
  }
  ClearDirty(workbook.Get());
  return static_cast<std::int32_t>(file_names_.size());
}

std::string XLServer::FileFailureReason(std::uint32_t status) {
  const std::string words = ActionableCause(status);
  return words.empty() ? "Error code: " + std::to_string(FileErrorCause(status)) : words;
}

BStr XLServer::GetFileNameAtIndex(std::int32_t index) {
  if (index < 0 || static_cast<std::size_t>(index) >= file_names_.size()) return {};
  return BStr(file_names_[static_cast<std::size_t>(index)]);
}

bool XLServer::HoldsReports(Dispatch* workbook) {
  for (const CubeRef& cube : cubes_) {
    if (cube->IsWorkbook(workbook) && (cube->GetNumSheets() > 0 || !cube->GetKeptReports().empty()))
      return true;
  }
  return false;
}

bool XLServer::WriteWorkbookModules(Dispatch* workbook) {
  const auto write_all = [this](const std::vector<std::string>& texts) {
    for (const std::string& text : texts) {
      std::string path;
      if (!WriteModuleFile(text, path)) return false;
      file_names_.push_back(path);
    }
    return true;
  };
  std::string main_module;
  AddLines(main_module, kMainStart);
  std::size_t cube_number = 0;
  std::size_t report_number = 0;
  std::vector<std::string> texts;
  for (const CubeRef& cube : std::vector(cubes_)) {
    if (!cube->IsWorkbook(workbook)) continue;
    cube->PurgeSheets();
    const std::string cube_module = Numbered("OpenCube", cube_number++);
    BuildCubeModules(cube_module, cube.get(), texts);
    if (!write_all(texts)) return false;
    AddLines(main_module, {RunLine(cube_module)});
    for (std::int32_t i = 0; CSheetManager* sheet = cube->GetSheetAtIndex(i); ++i) {
      const std::string report_module = Numbered("OpenReport", report_number++);
      if (BuildReportModules(report_module, sheet, cube.get(), texts) == 0 || !write_all(texts)) {
        return false;
      }
      AddLines(main_module, {RunLine(report_module)});
    }
    for (const CWorkbookCube::KeptReport& kept : cube->GetKeptReports()) {
      // A worksheet that shows a report again has given up the one kept for it.
      if (FindCubeBySheet(kept.worksheet.Get(), workbook)) continue;
      const std::string report_module = Numbered("OpenReport", report_number++);
      if (BuildReportTextModules(report_module, kept.xml, kept.title, texts) == 0 ||
          !write_all(texts)) {
        return false;
      }
      AddLines(main_module, {RunLine(report_module)});
    }
  }
  AddLines(main_module, kMainRecalculation);
  AddLines(main_module, {"    MsgBox \"" + ServerString(IDS_ADDIN_NOT_INSTALLED) + "\""});
  AddLines(main_module, kMainEnd);
  return write_all({main_module});
}

std::int32_t XLServer::BuildCubeModules(const std::string& name, CWorkbookCube* cube,
                                        std::vector<std::string>& texts) {
  if (name.empty() || !cube) return 0;
  texts.clear();
  const std::string chain =
      BuildXMLChain(cube->GetCubePropertiesXML(), name + "ChainXML", 0, texts);
  texts.push_back(CubeModule(name, chain));
  return static_cast<std::int32_t>(texts.size());
}

std::int32_t XLServer::BuildReportModules(const std::string& name, CSheetManager* sheet,
                                          CWorkbookCube* cube, std::vector<std::string>& texts) {
  if (name.empty() || !sheet || !cube) return 0;
  const std::string title = sheet->GetTitle();
  // Without its XML the report could not be rebuilt, and the save must not look whole.
  return BuildReportTextModules(name, static_cast<CServerSheet*>(sheet)->GetReportXML(cube, &title),
                                title, texts);
}

std::int32_t XLServer::BuildReportTextModules(const std::string& name, const std::string& xml,
                                              const std::string& title,
                                              std::vector<std::string>& texts) {
  if (name.empty() || xml.empty()) return 0;
  texts.clear();
  const std::string chain = BuildXMLChain(xml, name + "ChainXML", 0, texts);
  texts.push_back(ReportModule(name, chain, title));
  return static_cast<std::int32_t>(texts.size());
}

// The procedures are cut first and appended last first, as the add-in imports them; a chain is
// built without recursion however long the text.
std::string XLServer::BuildXMLChain(const std::string& xml, const std::string& base,
                                    std::int32_t index, std::vector<std::string>& texts) {
  const std::string text = ChainText(xml);
  std::vector<std::vector<std::string_view>> procedures;
  for (std::size_t at = 0; at < text.size();) {
    std::vector<std::string_view>& pieces = procedures.emplace_back();
    while (at < text.size() && pieces.size() < kPiecesPerProcedure) {
      const std::size_t length = PieceLength(text, at);
      pieces.push_back(std::string_view(text).substr(at, length));
      at += length;
    }
  }
  const auto first = static_cast<std::size_t>(index);
  for (std::size_t i = procedures.size(); i-- > 0;) {
    const std::string next = i + 1 < procedures.size() ? Numbered(base, first + i + 1) : "";
    texts.push_back(ChainProcedure(Numbered(base, first + i), procedures[i], next));
  }
  return procedures.empty() ? std::string() : Numbered(base, first);
}

bool XLServer::WriteModuleFile(const std::string& text, std::string& path) {
  const std::string home = win::HomeFolder();
  if (home.empty()) return false;
  std::string leaf;
  win::UniqueFd file;
  std::uint32_t status = win::ERROR_FILE_EXISTS;
  for (int attempt = 0; attempt < 8 && status == win::ERROR_FILE_EXISTS; ++attempt) {
    leaf = NewModuleFileName();
    status = win::OpenHomeFile(HomeName(leaf), win::HomeFileMode::kCreateNew, file);
  }
  path = home + "/" + HomeName(leaf);
  const bool created = status == win::ERROR_SUCCESS;
  if (created) status = WriteAndClose(std::move(file), text);
  if (status == win::ERROR_SUCCESS) return true;
  // A file cut short must not be imported as if it were whole.
  if (created) win::DeleteHomeFile(HomeName(leaf));
  ShowModuleFileFailure(path, status);
  win::SetLastError(status);
  return false;
}
