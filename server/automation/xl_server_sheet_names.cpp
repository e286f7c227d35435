// New worksheets the server adds for reports, and their names: a cube's short name, numbered
// until no worksheet of the workbook has it. The spreadsheet refuses names that differ from
// another only in case and names holding some characters, so names are compared without case
// and those characters replaced.
#include <algorithm>

#include "common/text.h"
#include "dialogs/settings.h"
#include "excel/dispids.h"
#include "excel/wrappers.h"
#include "ole/ole_exception.h"
#include "server/automation/server_module.h"
#include "server/automation/xl_server.h"
#include "server/automation/zvxlsrv_app.h"

using namespace ole;

namespace {

constexpr std::size_t kMaxSheetName = 31;

bool IsKnownVersion(std::int32_t version) { return version >= 7 && version <= 9; }

std::string Upper(std::string text) {
  std::ranges::transform(text, text.begin(), [](unsigned char c) {
    return static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  });
  return text;
}

// Characters a worksheet name cannot hold become "_".
std::string SheetNameCharacters(std::string name) {
  for (char& c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F || std::string_view(":\\/?*[]").find(c) != std::string::npos) {
      c = '_';
    }
  }
  return name;
}

// Candidate i of `base`: the base itself, then "base (i)", cut so that it fits 31 characters.
std::string Candidate(const std::string& base, std::int32_t i) {
  if (i == 1) return base.substr(0, kMaxSheetName);
  const std::string number = std::to_string(i);
  std::string candidate = FormatServerString(IDS_SHEET_NAME_NUMBERED, {base, number});
  if (candidate.size() <= kMaxSheetName) return candidate;
  const std::size_t room = kMaxSheetName - number.size() - 3;
  return FormatServerString(IDS_SHEET_NAME_NUMBERED, {base.substr(0, room), number});
}

std::vector<std::string> SheetNames(const DispatchPtr& workbook, excel::Version version) {
  excel::XlWorksheets sheets(excel::XlWorkbook(workbook, version).Worksheets(), version);
  std::vector<std::string> names;
  const std::int32_t count = sheets.Count();
  for (std::int32_t i = 1; i <= count; ++i) names.push_back(Upper(sheets.Item(i).Name()));
  return names;
}

// The first candidate of `base` that no worksheet has, without regard to case.
std::string FirstFreeName(const DispatchPtr& workbook, excel::Version version,
                          const std::string& base) {
  const std::vector<std::string> taken = SheetNames(workbook, version);
  // With n worksheets one of the first n + 1 candidates is free.
  for (std::int32_t i = 1;; ++i) {
    std::string candidate = Candidate(base, i);
    if (std::ranges::find(taken, Upper(candidate)) == taken.end()) return candidate;
  }
}

}  // namespace

std::string XLServer::GetSheetNameBase(const std::string& cube_name) {
  const std::string upper = Upper(cube_name);
  if (upper.find(".MDC") == std::string::npos && upper.find(".CUB") == std::string::npos) {
    std::string piece = cube_name;
    std::vector<std::string> pieces;
    for (std::size_t start = 0;;) {
      const std::size_t end = cube_name.find(';', start);
      pieces.push_back(cube_name.substr(start, end - start));
      if (end == std::string::npos) break;
      start = end + 1;
    }
    if (pieces.size() > 2) piece = pieces[2];
    const std::size_t slash = piece.rfind('/');
    return SheetNameCharacters(slash == std::string::npos ? piece : piece.substr(slash + 1));
  }
  // A cube file: its title, whichever separator its path uses.
  const std::size_t separator = cube_name.find_last_of("\\/");
  const std::size_t start = separator == std::string::npos ? 0 : separator + 1;
  const std::size_t dot = cube_name.rfind('.');
  const std::size_t end = dot == std::string::npos || dot < start ? cube_name.size() : dot;
  return SheetNameCharacters(cube_name.substr(start, end - start));
}

std::int32_t XLServer::MakeDefaultSheetName(const DispatchPtr& workbook,
                                            const std::string& cube_name, std::string& name) {
  if (!workbook || !IsKnownVersion(excel_version_)) return 3;
  name = FirstFreeName(workbook, static_cast<excel::Version>(excel_version_),
                       GetSheetNameBase(cube_name));
  return 0;
}

void XLServer::MakeUniqueSheetName(const DispatchPtr& workbook, std::string& name) {
  if (name.empty() || !workbook || !IsKnownVersion(excel_version_)) return;
  name = FirstFreeName(workbook, static_cast<excel::Version>(excel_version_),
                       SheetNameCharacters(name));
}

std::int32_t XLServer::GetDefaultSheetName(const DispatchPtr& workbook, const BStr& cube_name,
                                           BStr& name) {
  CSettings* settings = ServerApp().GetSettings();
  if (settings && !settings->GetAutoSheetNaming()) return 0;
  if (cube_name.Text().empty() || !IsKnownVersion(excel_version_)) return 3;
  std::string made;
  const std::int32_t status = MakeDefaultSheetName(workbook, cube_name.Text(), made);
  if (status == 0) name = BStr(made);
  return status;
}

// A name the spreadsheet still refuses leaves the worksheet with the name it was given, so the
// worksheet is attached either way and never left half made.
DispatchPtr XLServer::AddWorksheet(const DispatchPtr& workbook, const std::string& cube_name,
                                   bool attach, const std::string& given_name) {
  if (!workbook || !IsKnownVersion(excel_version_)) return {};
  const auto version = static_cast<excel::Version>(excel_version_);
  excel::XlWorkbook book(workbook, version);
  excel::XlWorksheet sheet = excel::XlWorksheets(book.Worksheets(), version).Add();
  if (sheet.IsNull()) return {};
  book.SetOnSave("OnZVXLSaveHandler");
  sheet.SetHandler(excel::dispid::kOnDoubleClick, "OnZVXLDoubleClickHandler");
  sheet.SetHandler(excel::dispid::kOnSheetActivate, "OnZVXLSetSheetActive");
  sheet.SetHandler(excel::dispid::kOnSheetDeactivate, "OnZVXLSetSheetNotActive");
  sheet.Protect("");
  const DispatchPtr worksheet(sheet.GetDispatch());
  if (!cube_name.empty()) {
    BStr name(sheet.Name());
    GetDefaultSheetName(workbook, BStr(cube_name), name);
    std::string chosen = name.Text();
    if (!given_name.empty()) {
      chosen = given_name;
      MakeUniqueSheetName(workbook, chosen);
    }
    try {
      sheet.SetName(chosen);
    } catch (const win::PlatformException&) {
    }
    AttachSheet(BStr(cube_name), worksheet, attach);
  }
  SetActiveWorksheet(worksheet);
  return worksheet;
}
