/*
 * Ties a cube to the spreadsheet workbook that holds it. It hands out handles for the cube's
 * sheets, passes worksheet commands to the sheet found for them, tells whether the cube is still
 * in use, carries display currencies and properties in and out, and answers the engine's host
 * calls from the server's settings and dialogs. The methods share `workbook_`, which is set only
 * while empty, `excel_version_`, which decides how the workbook is asked, and `sheet_handles_`,
 * which is trimmed against the sheet list before it is used.
 */
#include "server/excel/workbook_cube.h"

#include <algorithm>
#include <array>
#include <optional>

#include "common/connection_string.h"
#include "excel/dispids.h"
#include "excel/excel_version.h"
#include "excel/wrappers.h"
#include "nodes/sheet/sheet_manager.h"
#include "ole/coercion.h"
#include "ole/ole_exception.h"
#include "server/automation/server_module.h"
#include "server/automation/xl_server_dialogs.h"
#include "server/automation/zvxlsrv_app.h"
#include "server/excel/server_sheet.h"
#include "win/last_error.h"
#include "win/modal.h"
#include "win/module_state.h"
#include "xmltr/translator/xml_translator.h"
#include "zvds/zvds.h"

namespace {

// Looked up afresh at each call. The server application must already have its settings, even
// before a cube is constructed, as the constructor reads the auto-load flag here.
CSettings& Settings() { return *ServerApp().GetSettings(); }

excel::Version XlVersion(std::int32_t version) { return static_cast<excel::Version>(version); }

// Two property answers of the same type and value.
bool SameValue(const ole::Variant& a, const ole::Variant& b) {
  // The types must match before the values are compared as text, otherwise the number 5 and the
  // string "5" would count as equal.
  if (a.Vt() != b.Vt()) return false;
  ole::Variant text_a, text_b;
  // A value that cannot be turned into text equals nothing, not even itself.
  if (ole::FAILED(ole::Coerce(a, ole::VT_BSTR, text_a)) ||
      ole::FAILED(ole::Coerce(b, ole::VT_BSTR, text_b)))
    return false;
  return text_a.AsBStr() == text_b.AsBStr();
}

ole::Variant NameOf(ole::Dispatch* object) {
  ole::DispatchDriver driver{ole::DispatchPtr(object)};
  return driver.GetProperty(excel::dispid::kName, ole::VT_VARIANT);
}

}  // namespace

CWorkbookCube::CWorkbookCube(const std::string& name, ole::Dispatch* workbook,
                             std::int32_t excel_version)
    : ZVDSCube(name), excel_version_(excel_version), auto_load_(Settings().GetAutoLoad()) {
  AttachWorkbook(workbook);
}

CWorkbookCube::~CWorkbookCube() { workbook_.Reset(); }

bool CWorkbookCube::AttachWorkbook(ole::Dispatch* workbook) {
  // The first workbook stays: a later one is ignored, and the answer is true either way.
  if (!workbook_) workbook_ = ole::DispatchPtr(workbook);
  return true;
}

// Sheets.

ole::Handle CWorkbookCube::GetSheetHandle(CSheetManager* sheet) {
  ForgetPurgedSheets();
  // A new sheet gets an empty entry here, which the next line fills; later calls return the same
  // handle as long as the sheet stays in the cube's list.
  auto& registration = sheet_handles_[sheet];
  if (!registration) registration = std::make_unique<ole::HandleRegistration<CSheetManager>>(sheet);
  return registration->handle();
}

CSheetManager* CWorkbookCube::FindSheetByHandle(ole::Handle handle) {
  ForgetPurgedSheets();
  auto* sheet = ole::HandleTable::Instance().Find<CSheetManager>(handle);
  // The handle table is one shared instance, so finding a sheet there does not make it this
  // cube's. Only a sheet registered here under this very handle is returned.
  const auto entry = sheet_handles_.find(sheet);
  return entry != sheet_handles_.end() && entry->second->handle() == handle ? sheet : nullptr;
}

// Drops the registrations whose sheet is no longer in the cube's list, which is walked until
// GetSheetAtIndex gives null. The key is only compared, not dereferenced, so it may point to a
// sheet already destroyed.
void CWorkbookCube::ForgetPurgedSheets() {
  std::erase_if(sheet_handles_, [this](const auto& entry) {
    for (std::int32_t i = 0; CSheetManager* sheet = GetSheetAtIndex(i); ++i) {
      if (sheet == entry.first) return false;
    }
    return true;
  });
}

// The shared path of the cell commands: finds the worksheet's sheet and calls the given member on
// it. The answer 3 means that no sheet was found; otherwise the command's own status passes
// through unchanged.
std::int16_t CWorkbookCube::RunCellCommand(CellCommand command, ole::Dispatch* worksheet,
                                           std::int32_t row, std::int32_t column) {
  CSheetManager* sheet = FindSheet(worksheet);
  if (!sheet) return 3;
  // The engine takes the cell as (column, row).
  return (sheet->*command)(column, row, this);
}

std::int16_t CWorkbookCube::Drill(ole::Dispatch* worksheet, std::int32_t row, std::int32_t column) {
  return RunCellCommand(&CSheetManager::Drill, worksheet, row, column);
}

std::int16_t CWorkbookCube::DeleteLevel(ole::Dispatch* worksheet, std::int32_t row,
                                        std::int32_t column) {
  return RunCellCommand(&CSheetManager::DeleteLevel, worksheet, row, column);
}

std::int16_t CWorkbookCube::DeleteCategory(ole::Dispatch* worksheet, std::int32_t /*row*/,
                                           std::int32_t /*column*/) {
  // The sheet engine deletes categories by range only; its cell command changes nothing.
  return FindSheet(worksheet) ? 0 : 3;
}

// The workbook.

bool CWorkbookCube::IsWorkbook(ole::Dispatch* workbook) {
  // Version 7 is asked through the raw name property, 8 and 9 through the typed workbook wrapper.
  // For any other version no workbook is recognised.
  if (excel_version_ == 7) return IsWorkbookExcel7(workbook);
  if (excel_version_ == 8 || excel_version_ == 9) return IsWorkbookByName(workbook);
  return false;
}

bool CWorkbookCube::IsWorkbookExcel7(ole::Dispatch* workbook) {
  if (!workbook_) return false;
  // A workbook once matched by name is accepted by its pointer alone, which spares the two
  // property calls.
  if (workbook && workbook == recognised_workbook_.Get()) return true;
  if (!workbook || !SameValue(NameOf(workbook_.Get()), NameOf(workbook))) return false;
  recognised_workbook_ = ole::DispatchPtr(workbook);
  return true;
}

bool CWorkbookCube::IsWorkbookByName(ole::Dispatch* workbook) {
  if (!workbook_) return false;
  // The held workbook itself needs no name lookup; a different pointer is still accepted below
  // when the names agree.
  if (workbook == workbook_.Get()) return true;
  if (!workbook) return false;
  excel::XlWorkbook held(workbook_, XlVersion(excel_version_));
  excel::XlWorkbook other(ole::DispatchPtr(workbook), XlVersion(excel_version_));
  return held.Name() == other.Name();
}

bool CWorkbookCube::IsWorkbookOpen() {
  if (!workbook_) return false;
  // Without a known version there is no probe, and a held workbook counts as open.
  if (!IsKnownVersion()) return true;
  try {
    // The name itself is not used: reading it is the probe, and a PlatformException is taken to
    // mean that the workbook is closed.
    excel::XlWorkbook(workbook_, XlVersion(excel_version_)).Name();
    return true;
  } catch (const win::PlatformException&) {
    return false;
  }
}

std::string CWorkbookCube::GetWorkbookName() {
  if (!IsKnownVersion() || !workbook_) return {};
  if (excel_version_ != 7) return excel::XlWorkbook(workbook_, XlVersion(excel_version_)).Name();
  ole::Variant name = NameOf(workbook_.Get());
  // The answer may come in another type; one that cannot become text gives an empty name.
  if (name.Vt() != ole::VT_BSTR && ole::FAILED(name.ChangeType(ole::VT_BSTR))) return {};
  return name.AsBStr().Text();
}

// The quick checks come before the formula search, which has to go through the worksheets.
// PurgeSheets runs ahead of GetSheetAtIndex(0) so that the list is read as the purge leaves it.
bool CWorkbookCube::IsInUse() {
  if (!IsKnownVersion() || !IsWorkbookOpen()) return false;
  PurgeSheets();
  if (GetSheetAtIndex(0) || !GetKeptReports().empty()) return true;
  return IsNamedInFormulas();
}

bool CWorkbookCube::IsNamedInFormulas() {
  const excel::Version version = XlVersion(excel_version_);
  excel::XlWorkbook workbook(workbook_, version);
  excel::XlWorksheets worksheets(workbook.Worksheets(), version);
  const std::int32_t count = worksheets.Count();
  // Excel's collections count from 1, so the last valid index is the count itself.
  for (std::int32_t index = 1; index <= count; ++index) {
    std::optional<excel::XlWorksheet> worksheet;
    try {
      worksheet = worksheets.Item(index);
    } catch (const win::PlatformException&) {
      return false;
    }
    try {
      // Without regard to case, as the server finds its cubes by name.
      if (!worksheet->UsedRange().Find(GetTitle(), nullptr, false).IsNull()) return true;
    } catch (const win::PlatformException&) {
      return true;  // a search that failed cannot tell that the cube is unused
    }
  }
  return false;
}

// Pairs of measure ID and currency, in the order MeasuresOf gives. A measure whose query answers
// nonzero is left out, and a closed cube gives an empty list. The result can be put back with
// SetDisplayCurrencies.
CWorkbookCube::DisplayCurrencies CWorkbookCube::GetDisplayCurrencies() {
  DisplayCurrencies currencies;
  if (!IsOpen()) return currencies;
  for (ZVDSCategory* measure : CServerSheet::MeasuresOf(this)) {
    std::uint32_t currency = 0;
    if (GetDisplayCurrency(measure->GetCategoryID(), currency) == 0) {
      currencies.emplace_back(measure->GetCategoryID(), currency);
    }
  }
  return currencies;
}

void CWorkbookCube::SetDisplayCurrencies(const DisplayCurrencies& currencies) {
  for (const auto& [measure, currency] : currencies) SetDisplayCurrency(measure, currency);
}

// `noted` is a list taken earlier with GetDisplayCurrencies. The lists are compared as a whole, so
// a single changed currency updates the cube's sheets, apart from the one on the worksheet
// `except`.
void CWorkbookCube::UpdateSheetsIfCurrenciesChanged(const DisplayCurrencies& noted,
                                                    ole::Dispatch* except) {
  if (GetDisplayCurrencies() == noted) return;
  PurgeSheets();
  for (std::int32_t i = 0; CSheetManager* sheet = GetSheetAtIndex(i); ++i) {
    if (GetSheetDispatch(i) != except) sheet->UpDate(this, nullptr, false);
  }
}

std::vector<CWorkbookCube::DisplayCurrencyCode> CWorkbookCube::GetDisplayCurrencyCodes() {
  std::vector<DisplayCurrencyCode> codes;
  if (!IsOpen()) return codes;
  for (ZVDSCategory* measure : CServerSheet::MeasuresOf(this)) {
    std::uint32_t currency = 0;
    // Currency 0 is dropped here, though GetDisplayCurrencies keeps it: SetDisplayCurrencyCodes
    // takes 0 for a code that did not resolve.
    if (GetDisplayCurrency(measure->GetCategoryID(), currency) != 0 || currency == 0) continue;
    codes.push_back({measure->GetDimCode(), measure->GetCatCode(), GetCurrencyCode(currency)});
  }
  return codes;
}

void CWorkbookCube::SetDisplayCurrencyCodes(const std::vector<DisplayCurrencyCode>& codes) {
  for (const DisplayCurrencyCode& code : codes) {
    const ZVDSCategory* measure = GetCategoryNodeFromCode(code.dimension, code.measure);
    const std::uint32_t currency = GetCurrencyID(code.currency);
    // An entry whose measure or currency this cube does not know is passed over, and the rest
    // still apply.
    if (measure && currency != 0) SetDisplayCurrency(measure->GetCategoryID(), currency);
  }
}

// Cube properties.

CWorkbookCube* CWorkbookCube::LoadCubeProperties(CMetaNode* cube_node) {
  if (!cube_node) return nullptr;
  // The cast is not checked at run time, so the caller has to pass a cube node.
  auto& properties = static_cast<CMetaCubeNode&>(*cube_node);
  SetAutoLoad(properties.m_bAutoOpen);
  SetXCodeCount(properties.m_nXCodeCount);
  CMetaNode* xcodes = cube_node->GetChildOfType(kMetaXCodes, true);
  // Null here does not mean that nothing was loaded: the auto-load flag and the XCode count are
  // already set.
  if (!xcodes) return nullptr;
  for (CMetaNode* node = xcodes->m_pFirstChild; node; node = node->m_pNext) {
    if (node->Type() != kMetaXCode) continue;
    const auto& xcode = static_cast<const CMetaXCodeNode&>(*node);
    AddXMapEntry(xcode.m_strCICode, CXCode(xcode.m_strXCode.c_str()));
  }
  return this;
}

std::string CWorkbookCube::GetCubePropertiesXML() {
  XMLTranslator translator;
  auto& cube = static_cast<CMetaCubeNode&>(*translator.AccessMetaRoot()->AddChild(kMetaCubeRoot));
  // The title doubles as the connection string. Its form decides both the type written, 2 for
  // remote and 1 for local, and the parser that splits it into location and name.
  const bool remote = IsRemoteConnectionString(GetTitle());
  cube.m_nConnectionType = remote ? 2 : 1;
  if (remote) {
    ParseRemoteConnectionString(GetTitle(), cube.m_strCubeLocation, cube.m_strCubeName);
  } else {
    ParseLocalConnectionString(GetTitle(), cube.m_strCubeLocation, cube.m_strCubeName);
  }
  cube.m_bAutoOpen = auto_load_;
  cube.m_nXCodeCount = GetXCodeCount();
  CMetaNode* xcodes = cube.AddChild(kMetaXCodes);
  // In the order of their keys: the map's own order changes with every load, and with it the
  // workbook saved, though nothing in it changed.
  std::vector<const ZVDSCube::XCodeMap::value_type*> entries;
  // Pointers to the map's own entries are sorted, so no entry is copied; the map must not change
  // until the loop below is done.
  entries.reserve(GetXCodeMap().size());
  for (const auto& entry : GetXCodeMap()) entries.push_back(&entry);
  std::ranges::sort(entries, [](const auto* a, const auto* b) { return a->first < b->first; });
  for (const auto* entry : entries) {
    auto& node = static_cast<CMetaXCodeNode&>(*xcodes->AddChild(kMetaXCode));
    node.m_strCICode = entry->first;
    node.m_strXCode = entry->second.Text();
  }
  return translator.GenerateCubeXML();
}

std::int16_t CWorkbookCube::SaveSubCube(ole::Dispatch* worksheet, const std::string& path) {
  CSheetManager* sheet = FindSheet(worksheet);
  if (!sheet) return 0;
  // Nothing saved is a failure of the save, after the message that says why.
  if (!IsExtractionPermitted()) {
    MessageBox(FormatServerString(IDS_EXTRACTION_DENIED, {GetTitle()}), win::MB_ICONINFORMATION);
    return ZVDS_E_ACCESS_DENIED;
  }
  const std::int16_t status = sheet->SaveSubCube(path, this);
  if (status != 0) {
    // The data server leaves why the file could not be written as the last error; the message
    // box must not take it from the caller.
    const std::uint32_t cause = win::GetLastError();
    // Zero-filled, so the text reads as empty if zvdsExplain writes nothing.
    std::array<char, 1024> explanation{};
    zvdsExplain(GetConnection(), explanation.data(), explanation.size());
    MessageBox(std::string(explanation.data()) + "\n" + path, win::MB_OK);
    win::SetLastError(cause);
  }
  return status;
}

// Host operations.

std::unique_ptr<ZVDSCube> CWorkbookCube::CreateCube(const std::string& name) {
  // Declared first and alive until the function returns, so the switch covers the whole return
  // expression. The other host operations below do the same.
  win::ModuleStateSwitch module(kServerModule);
  // The new cube gets this one's workbook and version, but its auto-load flag comes from the
  // settings and not from this cube.
  return std::make_unique<CWorkbookCube>(name, workbook_.Get(), excel_version_);
}

win::HWND CWorkbookCube::GetParentWindow() {
  win::ModuleStateSwitch module(kServerModule);
  return win::MainWindow();
}

std::string CWorkbookCube::FindMissingCube(const std::string& name, std::int32_t flag) {
  win::ModuleStateSwitch module(kServerModule);
  return RunMissingCubeDialog(name, flag != 0);
}

std::int32_t CWorkbookCube::MessageBox(const std::string& text, std::uint32_t style) {
  win::ModuleStateSwitch module(kServerModule);
  return win::AfxMessageBox(text, style);
}

// This and the other suppression getters read the settings at each call and keep no copy, so a
// changed setting holds from the next call on.
bool CWorkbookCube::GetSuppressZeros() {
  win::ModuleStateSwitch module(kServerModule);
  return Settings().GetSuppressZeros();
}

bool CWorkbookCube::GetSuppressMissing() {
  win::ModuleStateSwitch module(kServerModule);
  return Settings().GetSuppressMissingValues();
}

bool CWorkbookCube::GetSuppressDivByZero() {
  win::ModuleStateSwitch module(kServerModule);
  return Settings().GetSuppressDivideByZero();
}

bool CWorkbookCube::GetSuppressOverflow() {
  win::ModuleStateSwitch module(kServerModule);
  return Settings().GetSuppressOverflowValues();
}
