#include "addin/addin_macros.h"

#include <unistd.h>

#include <algorithm>
#include <optional>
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
#include "win/file_status.h"
#include "win/home.h"
#include "win/last_error.h"
#include "win/terminal_text.h"
#include "win/work_meter.h"

namespace addin {

using namespace ole;

namespace {

constexpr const char* kMacroNames[] = {
    "IsInstalled", "Purge", "UpdateLinksToZVQ", "AppendXML", "ExecuteXML",
};

// A document handed over counts as what reading it takes: a step for every 16 bytes, and one for
// every step the reader takes on its axes (a label made or a category looked at), so that the work
// bound is a few seconds of reading too.
constexpr std::size_t kBytesPerStep = 16;
// The server's update of a report handed over counts too, by the cells it asked and weighed for
// suppression: two of them take about what a reader's step does (measured: docs/decisions.md).
constexpr std::uint64_t kCellsPerStep = 2;

// The work a workbook's modules may do as it opens grows with what the workbook holds, so that
// every workbook a save writes opens again, while a stranger's file still does work only in
// proportion to its size. The replay of what a save writes costs about a step for every six bytes
// of its modules (each document read twice, a step for 16 bytes, and its labels) and two for each
// cell (written by the update, searched by the recalculation); the rest of a step for every two
// bytes is left for the cells the updates weigh and do not show.
constexpr std::size_t kModuleBytesPerStep = 2;
constexpr std::size_t kReplayModuleBytesPerStep = 6;
constexpr std::size_t kStepsPerCell = 2;

// The steps of a step for every `bytes_per_step` bytes of the modules and two for every cell.
std::size_t HeldWork(const excel::Workbook& book, std::size_t bytes_per_step) {
  std::size_t held = 0;
  for (const excel::MacroModule& module : book.Modules())
    held += module.text.size() / bytes_per_step;
  for (const auto& sheet : book.Sheets()) held += kStepsPerCell * sheet->Cells().Size();
  return held;
}

MacroLimits LoadLimits(const excel::Workbook& book) {
  MacroLimits limits;
  limits.work = std::max(limits.work, HeldWork(book, kModuleBytesPerStep));
  return limits;
}

// Adds to `work` the steps of what the server counted while it lived, also when the call it
// guards fails.
class ServerWork {
public:
  explicit ServerWork(std::size_t& work) : work_(work), counted_(win::WorkCounted()) {}
  ~ServerWork() {
    work_ += static_cast<std::size_t>((win::WorkCounted() - counted_) / kCellsPerStep);
  }
  ServerWork(const ServerWork&) = delete;
  ServerWork& operator=(const ServerWork&) = delete;

private:
  std::size_t& work_;
  const std::uint64_t counted_;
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

// The texts of one-dimensional arrays of texts, joined in order.
std::string JoinedText(const std::vector<Variant>& pieces) {
  std::string text;
  for (const Variant& piece : pieces) {
    const SafeArray& strings = piece.AsArray();
    std::int32_t lower = 0, upper = -1;
    strings.GetLBound(1, lower);
    strings.GetUBound(1, upper);
    for (std::int32_t i = lower; i <= upper; ++i) {
      Variant element;
      strings.Get(i, element);
      text += element.AsBStr().Text();
    }
  }
  return text;
}

// The server writes its module files into the folder "modules" of the home folder: a bad path
// is that folder's.
std::string ModuleFolderCause(std::uint32_t status) {
  return status == win::ERROR_PATH_NOT_FOUND ? "it is missing or not a folder"
                                             : win::FileStatusText({}, status);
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

Variant AddInMacros::RunMacro(std::string_view name, std::vector<Variant> args,
                              std::size_t& work) {
  const auto is = [&](const char* macro) { return win::SameName(name, macro); };
  try {
    if (is("AppendXML")) {
      AppendXML(args);
      return Variant();
    }
    if (is("ExecuteXML")) {
      ExecuteXML(args, work);
      return Variant();
    }
    CheckArgumentCount(name, args, 0);
    if (is("IsInstalled")) return Variant(std::int32_t{1});
    // Only the cubes of the workbook whose modules run: another workbook's cube that is open but
    // not attached yet is that workbook's to keep.
    if (is("Purge"))
      return Variant(session_.Server().PurgeWorkbookConnections(DispatchPtr(running_)));
    // The query functions are registered by name, not linked to a file of the add-in, so there
    // is no link to bring up to date.
    if (is("UpdateLinksToZVQ")) return Variant(std::int32_t{0});
    Fail("The macro '" + std::string(name) + "' cannot be found.");
  } catch (const CommandError& e) {
    Fail(e.what());
  }
}

// The pieces wait for their ExecuteXML, within the size of the largest document the server
// reads (every element counted, so that empty ones cannot pile up either).
void AddInMacros::AppendXML(std::vector<Variant>& args) {
  CheckArgumentCount("AppendXML", args, 1);
  if (args[0].Vt() != (VT_ARRAY | VT_BSTR) || args[0].AsArray().GetDim() != 1)
    Fail("Type mismatch: AppendXML takes an array of texts");
  const SafeArray& strings = args[0].AsArray();
  std::int32_t lower = 0, upper = -1;
  strings.GetLBound(1, lower);
  strings.GetUBound(1, upper);
  std::size_t bytes = pieces_bytes_;
  for (std::int32_t i = lower; i <= upper; ++i) {
    Variant element;
    strings.Get(i, element);
    bytes += sizeof(Variant) + element.AsBStr().Text().size();
    if (bytes > kMaxDocumentText)
      Fail("the document handed to AppendXML is longer than the server reads");
  }
  pieces_bytes_ = bytes;
  pieces_.push_back(std::move(args[0]));
}

// (workbook name, worksheet index or -1): the worksheet is handed over when an index is given.
// The work counted is the add-in's reading of the document, the server's, the cells the server's
// update asked, and the cells the worksheet then holds.
void AddInMacros::ExecuteXML(std::vector<Variant>& args, std::size_t& work) {
  CheckArgumentCount("ExecuteXML", args, 2);
  std::vector<Variant> pieces = std::exchange(pieces_, {});
  const std::size_t bytes = std::exchange(pieces_bytes_, 0);
  const Ref<excel::Worksheet> sheet = SheetOfOwnWorkbook(args);
  const AddInSession::DocumentCubeName named = session_.DocumentCube(JoinedText(pieces));
  const std::size_t reading = bytes / kBytesPerStep + named.axis_steps;
  work = reading;
  CheckDocument(named, sheet != nullptr);
  for (const Variant& piece : pieces)
    session_.Server().AppendXML(
        ArrayForServer(piece.AsArray(), session_.Spreadsheet().GetVersion()));
  pieces.clear();
  work += reading;
  {
    const ServerWork update(work);
    session_.Server().ExecuteXML(DispatchPtr(running_),
                                 sheet ? Variant(DispatchPtr(sheet)) : Variant());
  }
  if (sheet) work += sheet->Cells().Size();
  // A report's worksheet is named to the server by the cube that lists it; a cube's properties
  // give the workbook the cube its commands name before a worksheet is attached.
  if (!named.cube.empty() && !sheet) session_.SetCube(*running_, named.cube);
}

// The workbook named must be the one whose modules run: they act on no other open workbook.
Ref<excel::Worksheet> AddInMacros::SheetOfOwnWorkbook(const std::vector<Variant>& args) {
  const std::string name = Converted(args[0], VT_BSTR).AsBStr().Text();
  if (!running_ || !win::SameName(name, running_->Name()))
    Fail("ExecuteXML: a workbook's macros act on that workbook only, not on the workbook " + name);
  const std::int32_t index = Converted(args[1], VT_I4).AsI4();
  if (index == -1) return {};
  Ref<excel::Worksheet> sheet = running_->Sheet(index);
  if (!sheet)
    Fail("Subscript out of range: the workbook has no worksheet " + std::to_string(index));
  return sheet;
}

// What the server's own modules hand over, and nothing else: a cube module the properties of one
// of the workbook's cubes without a worksheet, which makes the cube one of the workbook's own; a
// report module a report of one of its own cubes onto one of its worksheets. A report of another
// cube would open whatever cube file or server it names, and one without a worksheet would add a
// worksheet.
void AddInMacros::CheckDocument(const AddInSession::DocumentCubeName& named, bool to_sheet) {
  if (named.report && !to_sheet)
    Fail(
        "ExecuteXML: a workbook's macros rebuild a report only on a worksheet of their own "
        "(an index, not -1)");
  if (named.cube.empty()) return;
  if (!named.report) {
    if (to_sheet) Fail("ExecuteXML: a cube's properties are handed over without a worksheet (-1)");
    own_cubes_.insert(named.cube);
    return;
  }
  if (!own_cubes_.contains(named.cube))
    Fail("ExecuteXML: the report's cube " + named.cube +
         " is not one of the workbook's own cubes (no cube module of the workbook named it)");
}

void AddInMacros::SaveWorkbook(excel::Workbook& book) {
  XLServerDriver& server = session_.Server();
  const std::int32_t count = server.Save(DispatchPtr(&book));
  // A save that had nothing to write answers 0 too; one that failed leaves why as the last
  // error, and the workbook must not be written without its reports.
  if (const std::uint32_t cause = win::GetLastError(); count == 0 && cause != win::ERROR_SUCCESS)
    throw CommandError("its reports could not be written as macro modules in " +
                       win::TerminalUtf8Text(win::HomeFolder() + "/modules") + ": " +
                       ModuleFolderCause(cause));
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

// The replay reads the modules and writes and searches the cells, and its updates ask what the
// last whole update of each of the workbook's reports asked (a report never updated here, such as
// one kept for a cube that did not open, counts nothing).
std::optional<AddInMacros::LoadWork> AddInMacros::LoadWorkPastBound(const excel::Workbook& book) {
  XLServerDriver& server = session_.Server();
  std::uint64_t asked = 0;
  for (std::int32_t cube = 0, cubes = server.GetNumConnections(); cube < cubes; ++cube)
    for (std::int32_t i = 0; const DispatchPtr listed = server.GetSheetDisp(cube, i); ++i)
      if (std::ranges::any_of(book.Sheets(), [&](const auto& sheet) {
            return static_cast<Dispatch*>(sheet.Get()) == listed.Get();
          }))
        asked += win::ReportWork(listed.Get());
  const std::size_t replay =
      HeldWork(book, kReplayModuleBytesPerStep) + static_cast<std::size_t>(asked / kCellsPerStep);
  const std::size_t bound = LoadLimits(book).work;
  if (replay <= bound) return std::nullopt;
  return LoadWork{replay, bound};
}

MacroOutcome AddInMacros::OpenWorkbook(excel::Workbook& book) {
  running_ = &book;
  own_cubes_.clear();
  const MacroOutcome outcome = MacroRunner(book, *this, LoadLimits(book)).Run("Auto_Open");
  running_ = nullptr;
  pieces_.clear();
  pieces_bytes_ = 0;
  return outcome;
}

namespace {

// The start of every query formula's function name.
constexpr const char* kQueryFormula = "=ZVQ";

}  // namespace

void RecalcQueryFormulas(excel::Worksheet& sheet) {
  DispatchDriver worksheet{DispatchPtr(&sheet)};
  const Variant used = worksheet.GetProperty(excel::dispid::kUsedRange, VT_VARIANT);
  DispatchDriver range(used.AsDispatch());
  range.InvokeHelper(excel::dispid::kReplace, DISPATCH_METHOD, VT_VARIANT, kQueryFormula,
                     kQueryFormula, excel::xlPart, Variant::Missing(), Variant::Bool(true));
}

bool HoldsQueryFormula(const excel::Worksheet& sheet) {
  const std::optional<excel::Rect> used = sheet.Cells().UsedRect();
  bool found = false;
  if (used)
    sheet.Cells().ForEach(*used, [&found](excel::CellPos, const excel::Cell& cell) {
      found = found || cell.formula.str().find(kQueryFormula) != std::string::npos;
    });
  return found;
}

}  // namespace addin
