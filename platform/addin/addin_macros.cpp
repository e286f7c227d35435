#include "addin/addin_macros.h"

#include <unistd.h>

#include <algorithm>
#include <utility>

#include "addin/addin_session.h"
#include "excel/dispids.h"
#include "excel/excel_version.h"
#include "excel/workbook.h"
#include "excel/worksheet.h"
#include "ole/coercion.h"
#include "ole/dispatch_driver.h"
#include "ole/safe_array.h"
#include "win/ascii_case.h"
#include "win/exception.h"

namespace addin {

using namespace ole;

namespace {

constexpr const char* kMacroNames[] = {
    "IsInstalled",
    "Purge",
    "UpdateLinksToZVQ",
    "AppendXML",
    "ExecuteXML",
    "OnZVXLSaveHandler",
    "OnZVXLDoubleClickHandler",
    "OnZVXLSetSheetActive",
    "OnZVXLSetSheetNotActive",
};

[[noreturn]] void Fail(const std::string& why) { throw MacroError(why); }

void CheckArgumentCount(std::string_view macro, const std::vector<Variant>& args,
                        std::size_t count) {
  if (args.size() != count) Fail("Wrong number of arguments calling " + std::string(macro));
}

Variant Converted(const Variant& value, VARTYPE vt) {
  Variant converted;
  if (Coerce(value, vt, converted) != S_OK) Fail("Type mismatch in an argument of an add-in macro");
  return converted;
}

// The server takes the strings as an array of VARIANTs from Excel 95, of BSTRs from later ones.
Variant ArrayForServer(const SafeArray& strings, excel::Version version) {
  if (version != excel::Version::kExcel95) return Variant(SafeArray(strings));
  std::int32_t lower = 0, upper = -1;
  strings.GetLBound(1, lower);
  strings.GetUBound(1, upper);
  SafeArray variants(VT_VARIANT, {lower, strings.ElementCount()});
  for (std::int32_t i = lower; i <= upper; ++i) {
    Variant element;
    strings.Get(i, element);
    variants.Put(i, element);
  }
  return Variant(std::move(variants));
}

void DeleteFiles(const std::vector<std::string>& files) {
  for (const std::string& file : files)
    if (!file.empty()) ::unlink(file.c_str());
}

}  // namespace

bool AddInMacros::HasMacro(std::string_view name) const {
  return std::ranges::any_of(kMacroNames,
                             [&](const char* macro) { return win::SameName(name, macro); });
}

Variant AddInMacros::RunMacro(std::string_view name, std::vector<Variant> args) {
  const auto is = [&](const char* macro) { return win::SameName(name, macro); };
  try {
    if (is("AppendXML")) return AppendXML(args);
    if (is("ExecuteXML")) return ExecuteXML(args);
    CheckArgumentCount(name, args, 0);
    if (is("IsInstalled")) return Variant(std::int32_t{1});
    if (is("Purge")) return Variant(session_.Server().PurgeConnections());
    // The query functions are registered by name, not linked to a file of the add-in, so there
    // is no link to bring up to date.
    if (is("UpdateLinksToZVQ")) return Variant(std::int32_t{0});
    if (is("OnZVXLDoubleClickHandler")) return DoubleClick();
    if (is("OnZVXLSaveHandler")) SaveWorkbook(session_.ActiveWorkbook());
    if (is("OnZVXLSetSheetActive")) session_.SheetActivated();
    if (is("OnZVXLSetSheetNotActive") && session_.FilterBar())
      session_.Server().SetInactiveWorksheet(DispatchPtr(&session_.ActiveSheet()));
    if (!HasMacro(name)) Fail("The macro '" + std::string(name) + "' cannot be found.");
    return Variant();
  } catch (const CommandError& e) {
    Fail(e.what());
  }
}

// The pieces are handed on as they come; the add-in keeps their text only to learn the cube the
// document names, within the size of the largest document the server reads.
Variant AddInMacros::AppendXML(std::vector<Variant>& args) {
  CheckArgumentCount("AppendXML", args, 1);
  if (args[0].Vt() != (VT_ARRAY | VT_BSTR))
    Fail("Type mismatch: AppendXML takes an array of texts");
  const SafeArray& strings = args[0].AsArray();
  std::int32_t lower = 0, upper = -1;
  strings.GetLBound(1, lower);
  strings.GetUBound(1, upper);
  for (std::int32_t i = lower; i <= upper; ++i) {
    Variant element;
    strings.Get(i, element);
    if (document_.size() + element.AsBStr().Text().size() > kMaxDocumentText)
      Fail("the document handed to AppendXML is longer than the server reads");
    document_ += element.AsBStr().Text();
  }
  session_.Server().AppendXML(ArrayForServer(strings, session_.Spreadsheet().GetVersion()));
  return Variant();
}

// (workbook name, worksheet index or -1): the worksheet is handed over when an index is given.
Variant AddInMacros::ExecuteXML(std::vector<Variant>& args) {
  CheckArgumentCount("ExecuteXML", args, 2);
  excel::Workbook& book = OpenWorkbookNamed(Converted(args[0], VT_BSTR).AsBStr().Text());
  const std::int32_t index = Converted(args[1], VT_I4).AsI4();
  Ref<excel::Worksheet> sheet;
  if (index != -1) {
    sheet = book.Sheet(index);
    if (!sheet)
      Fail("Subscript out of range: the workbook has no worksheet " + std::to_string(index));
  }
  const std::string cube = session_.DocumentCube(std::exchange(document_, {}));
  session_.Server().ExecuteXML(DispatchPtr(&book), sheet ? Variant(DispatchPtr(sheet)) : Variant());
  // The commands name the worksheet's cube, else the workbook's, as for a report file read.
  if (cube.empty()) return Variant();
  if (sheet) {
    session_.SetCube(*sheet, cube);
  } else {
    session_.SetCube(book, cube);
  }
  return Variant();
}

Variant AddInMacros::DoubleClick() {
  excel::Worksheet& sheet = session_.ActiveSheet();
  const std::string* cube = session_.CubeOf(sheet);
  if (!cube) cube = session_.CubeOf(session_.ActiveWorkbook());
  const excel::CellPos cell = sheet.ActiveCell();
  return Variant(
      session_.Server().ZVDrill(cube ? *cube : "", DispatchPtr(&sheet), cell.row, cell.column));
}

// Two open workbooks may share a name here (one saved and opened again): the active one, which
// is the one whose modules run, comes first.
excel::Workbook& AddInMacros::OpenWorkbookNamed(const std::string& name) {
  excel::Application& spreadsheet = session_.Spreadsheet();
  if (excel::Workbook* active = spreadsheet.ActiveWorkbook();
      active && win::SameName(active->Name(), name))
    return *active;
  for (const auto& book : spreadsheet.Workbooks())
    if (win::SameName(book->Name(), name)) return *book;
  Fail("Subscript out of range: no open workbook is named " + name);
}

void AddInMacros::SaveWorkbook(excel::Workbook& book) {
  XLServerDriver& server = session_.Server();
  const std::int32_t count = server.Save(DispatchPtr(&book));
  std::vector<std::string> files;
  for (std::int32_t i = 0; i < count; ++i) files.push_back(server.GetFileNameAtIndex(i));
  const std::vector<excel::MacroModule> former = book.Modules();
  try {
    if (!files.empty()) book.RemoveAddInModules();
    for (const std::string& file : files) book.ImportModuleFile(file, true);
  } catch (const win::PlatformException& e) {
    book.Modules() = former;
    DeleteFiles(files);
    throw CommandError(std::string("the reports could not be saved into the workbook: ") +
                       e.what());
  }
  DeleteFiles(files);
}

MacroOutcome AddInMacros::OpenWorkbook(excel::Workbook& book) {
  return MacroRunner(book, *this).Run("Auto_Open");
}

void RecalcQueryFormulas(excel::Worksheet& sheet) {
  DispatchDriver worksheet{DispatchPtr(&sheet)};
  const Variant used = worksheet.GetProperty(excel::dispid::kUsedRange, VT_VARIANT);
  DispatchDriver range(used.AsDispatch());
  range.InvokeHelper(excel::dispid::kReplace, DISPATCH_METHOD, VT_VARIANT, "=ZVQ", "=ZVQ",
                     excel::xlPart, Variant::Missing(), Variant::Bool(true));
}

}  // namespace addin
