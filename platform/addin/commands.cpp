#include "addin/commands.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <span>

#include "addin/addin_macros.h"
#include "addin/addin_session.h"
#include "addin/file_question.h"
#include "addin/outside_programs.h"
#include "addin/sheet_table.h"
#include "addin/window_outcomes.h"
#include "excel/cell_ref.h"
#include "excel/command_bar.h"
#include "excel/formula.h"
#include "excel/workbook.h"
#include "excel/workbook_file.h"
#include "excel/workbook_save_lock.h"
#include "excel/worksheet.h"
#include "excel/xlsx_writer.h"
#include "outside/publishing_utility.h"
#include "win/ascii_case.h"
#include "win/code_page.h"
#include "win/exception.h"
#include "win/file_status.h"
#include "win/last_error.h"
#include "win/locale.h"
#include "win/modal.h"
#include "win/terminal_text.h"

namespace addin {

namespace {

using Args = std::span<const std::string>;

// What tells whether a command did its work (see WindowOutcomes).
enum class Windows {
  kTell,       // its windows: a box that only tells, a question or dialog cancelled fails it
  kNavigator,  // the same, but the navigator's own window is closed with Cancel once done
  kOwnAnswer,  // the request's own answer: a cube's connection, a workbook opened, whatever
               // was told on the way (a sub-cube's parent not found, a workbook's own boxes)
};

struct Command {
  const char* name;
  const char* arguments;
  const char* help;
  std::size_t min_args;
  std::size_t max_args;
  void (*run)(CommandContext& context, Args args);
  // The arguments name files or cubes and reach the command as typed (UTF-8); every other
  // command's arguments are the system's text (Windows-1252).
  bool names_files = false;
  Windows windows = Windows::kTell;
};

// Status of a request that found no workbook cube, cube or report sheet.
constexpr std::int32_t kNotFound = 3;
// Status of a request to write a report file over the file of an open cube.
constexpr std::int32_t kFileOpen = 3;

ole::DispatchPtr Dispatch(excel::ExcelObject& object) { return ole::DispatchPtr(&object); }

// A file named relative to where the person works, not to the spreadsheet's default folder; the
// bytes as typed, for the file system.
std::string FullPath(const std::string& path) {
  if (path.empty()) throw CommandError("no file name was given");
  std::error_code error;
  std::filesystem::path full = std::filesystem::absolute(std::filesystem::path(path), error);
  if (error)
    throw CommandError("cannot tell where " + win::TerminalUtf8Text(path) +
                       " is: the working folder is gone (" + error.message() + ")");
  return full.string();
}

// A cube file found from where the person works, by its full path; anything else (a remote
// connection string, a cube the server is to look for) as typed. Either way the name becomes the
// report's text, which must hold it exactly.
std::string CubeName(const std::string& typed) {
  std::error_code error;
  const std::string name = std::filesystem::is_regular_file(typed, error) ? FullPath(typed) : typed;
  std::optional<std::string> text = win::ExactWindows1252(name);
  if (!text)
    throw CommandError("the cube name " + win::TerminalUtf8Text(name) +
                       " holds characters that a report's text (Windows-1252) cannot hold");
  return *std::move(text);
}

// The cube the active worksheet reports on, as the server lists it, however the report came
// there (attached, read, drilled through to, opened through a dialog, found again after it
// moved); for a worksheet that holds no report, the one `open` gave the workbook. Empty when
// neither is known.
std::string KnownCube(AddInSession& session) {
  std::string listed = session.Server().GetSheetCube(Dispatch(session.ActiveSheet()));
  if (!listed.empty()) return listed;
  const std::string* opened = session.CubeOf(session.ActiveWorkbook());
  return opened ? *opened : std::string();
}

std::string ReportCube(AddInSession& session) {
  std::string cube = KnownCube(session);
  if (cube.empty()) throw CommandError("no cube is open for this workbook (use: open CUBE)");
  return cube;
}

std::string CubeArgument(AddInSession& session, Args args) {
  return args.empty() ? ReportCube(session) : CubeName(args[0]);
}

excel::CellPos CellArgument(const std::string& name) {
  const std::optional<excel::CellPos> cell = excel::ParseCellName(name);
  if (!cell) throw CommandError("not a cell: " + win::TerminalText(name) + " (write e.g. B3)");
  return *cell;
}

constexpr const char* kWorkbookFilter = "Workbooks (*.zvw)|*.zvw|All Files (*.*)|*.*|";
constexpr const char* kReportFilter = "Zorvane Portable Reports (*.zvx)|*.zvx|";

// The file the command names, or, left out, the one the person picks in a file dialog.
std::string FileArgument(Args args, const char* command, const FileQuestion& question) {
  return args.empty() ? AskFile(command, question) : args[0];
}

void CheckStatus(std::int32_t status, const std::string& what) {
  if (status == kNotFound) throw CommandError("the active worksheet is not a report of " + what);
  if (status != 0) throw CommandError("the server answered status " + std::to_string(status));
}

// Without a name the server asks its open dialog, where a person picks a cube or a portable
// report; a report comes back on a new worksheet, which becomes the active one.
void OpenThroughDialog(AddInSession& session, excel::Workbook& book) {
  const std::size_t sheets = book.Sheets().size();
  std::string location;
  if (session.Server().Open(location, Dispatch(book)) != 0) {
    session.SetCube(book, location);
    return;
  }
  if (book.Sheets().size() == sheets) throw CommandError("open: nothing was opened");
  session.SheetActivated();
}

void Open(CommandContext& context, Args args) {
  AddInSession& session = context.session;
  excel::Workbook& book = session.ActiveWorkbook();
  if (args.empty()) return OpenThroughDialog(session, book);
  std::string location = CubeName(args[0]);
  // A cube the workbook does not know yet is made first; Open then connects it.
  session.Server().InitCube(location, Dispatch(book));
  if (session.Server().Open(location, Dispatch(book)) == 0)
    throw CommandError("could not open the cube " + win::TerminalText(args[0]));
  session.SetCube(book, location);
}

// Whether the worksheet stands in some cube's sheet list at the index. AttachSheet answers the
// index of the worksheet's place in its cube, but also 0 when it found no cube of that name.
bool IsAttachedAt(XLServerDriver& server, excel::Worksheet& sheet, std::int32_t index) {
  const std::int32_t cubes = server.GetNumConnections();
  for (std::int32_t cube = 0; cube < cubes; ++cube)
    if (server.GetSheetDisp(cube, index).Get() == &sheet) return true;
  return false;
}

// Whether some cube lists the worksheet among its sheets: the worksheet holds a report.
bool HoldsReport(XLServerDriver& server, excel::Worksheet& sheet) {
  const std::int32_t cubes = server.GetNumConnections();
  for (std::int32_t cube = 0; cube < cubes; ++cube)
    for (std::int32_t index = 0; const ole::DispatchPtr listed = server.GetSheetDisp(cube, index);
         ++index)
      if (listed.Get() == &sheet) return true;
  return false;
}

// The answer of a request that lays the active worksheet's crosstab out again: refused for a
// report, the crosstab was not laid out, and the server's message (a cube that did not open)
// says why.
void CheckLayoutStatus(CommandContext& context, const char* command, std::int32_t status,
                       const std::string& what) {
  AddInSession& session = context.session;
  if (status != 0) context.windows->Check(command);
  if (status != 0 && HoldsReport(session.Server(), session.ActiveSheet()))
    throw CommandError(std::string(command) +
                       ": the crosstab was not laid out (the server answered status " +
                       std::to_string(status) + ")");
  CheckStatus(status, what);
}

void Attach(CommandContext& context, Args args) {
  AddInSession& session = context.session;
  const std::string cube = CubeArgument(session, args);
  excel::Worksheet& sheet = session.ActiveSheet();
  const std::int32_t index = session.Server().AttachSheet(cube, Dispatch(sheet), true);
  if (index < 0) throw CommandError("could not lay out a crosstab of " + win::TerminalText(cube));
  if (index == 0 && !IsAttachedAt(session.Server(), sheet, index))
    throw CommandError("no cube " + win::TerminalText(cube) +
                       " is open for this workbook (use: open CUBE)");
  session.SheetActivated();
}

// What a report not rebuilt means for the filter commands.
constexpr const char* kNoFilterLine = ": the filter bar shows no filter line";

// A worksheet whose report was read while its cube could not be opened (the missing-cube dialog
// cancelled) keeps its cells, and the bar shows the placeholder of a worksheet without a report:
// the command says why instead, and what follows from it for the command.
void CheckReportRebuilt(AddInSession& session, const std::string& consequence) {
  const std::string kept = session.Server().GetKeptReportCube(Dispatch(session.ActiveSheet()));
  if (!kept.empty())
    throw CommandError("the worksheet's report was not rebuilt, since its cube " +
                       win::TerminalText(kept) + " could not be opened when the report was read" +
                       consequence + " (a load with the cube in place rebuilds the report)");
}

// A worksheet whose report was kept unbuilt since its cube did not open holds no report the
// server knows: the open is tried again, so that the command fails with the reason the cube gives
// now (as the load was told it) rather than saying the worksheet holds no report.
void CheckKeptReport(CommandContext& context, const char* command) {
  AddInSession& session = context.session;
  std::string kept = session.Server().GetKeptReportCube(Dispatch(session.ActiveSheet()));
  if (kept.empty()) return;
  session.Server().Open(kept, Dispatch(session.ActiveWorkbook()));
  context.windows->Check(command);
  CheckReportRebuilt(session, "");
}

void Update(CommandContext& context, Args args) {
  AddInSession& session = context.session;
  const std::string cube = CubeArgument(session, args);
  excel::Worksheet& sheet = session.ActiveSheet();
  const std::int32_t status = session.Server().UpdateSheet(cube, Dispatch(sheet));
  if (status == kNotFound) CheckKeptReport(context, "update");
  CheckLayoutStatus(context, "update", status, win::TerminalText(cube));
  // A cube that could not be opened again, or that is closed (its open was interrupted), leaves
  // the crosstab as it was, answered as done.
  context.windows->Check("update");
  if (!session.Server().IsSheetCubeOpen(Dispatch(sheet)))
    throw CommandError("update: the cube " + win::TerminalText(cube) +
                       " is not open; the crosstab keeps its numbers (use: refresh)");
}

// The whole text as a number of that base; nothing for anything else.
template <class T>
std::optional<T> WholeNumber(std::string_view text, int base = 10) {
  T value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::int32_t Number(const std::string& text, const char* what) {
  const std::optional<std::int32_t> number = WholeNumber<std::int32_t>(text);
  if (!number) throw CommandError(std::string("not ") + what + ": " + win::TerminalText(text));
  return *number;
}

// The bits of a worksheet's property word, as the sheet engine reads them.
struct PropertyBit {
  std::int32_t bit;
  const char* name;
  const char* meaning;
};

constexpr PropertyBit kPropertyBits[] = {
    {0x001, "auto-update",
     "update the crosstab as its report is rebuilt; a saved report calls it RefreshOnOpen: a "
     "loaded workbook refreshes its values"},
    {0x002, "update-categories", "refresh the axes' categories before an update"},
    {0x004, "suppress-rows", "leave out the rows the data server finds suppressible"},
    {0x008, "suppress-columns", "leave out the columns the data server finds suppressible"},
    {0x010, "measure-formats", "show labels and cells in their measures' number formats"},
    {0x020, "borders", "draw label borders and hide the gridlines"},
    {0x040, "indent", "indent a single-level row axis by parentage"},
    {0x080, "formulas", "write data cells as query formulas instead of values"},
    {0x100, "bold-drill-up", "show the labels that can be drilled up in bold"},
    {0x200, "show-context", "show the filter context on the worksheet"},
};

std::string Hexadecimal(std::int32_t word) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%03X", static_cast<unsigned>(word));
  return text;
}

void ListPropertyBits(std::ostream& out) {
  for (const PropertyBit& property : kPropertyBits) {
    std::string name = "  " + Hexadecimal(property.bit) + "  " + property.name;
    name.resize(std::max<std::size_t>(name.size() + 2, 28), ' ');
    out << name << property.meaning << "\n";
  }
}

std::string WordText(std::int32_t word) {
  std::string shown = Hexadecimal(word);
  for (const PropertyBit& property : kPropertyBits)
    if (word & property.bit) shown += std::string(" ") + property.name;
  return shown;
}

// A whole property word as the sheet engine reads its bits: decimal, or hexadecimal after "0x".
std::optional<std::int32_t> PropertyWord(std::string_view text) {
  const bool hex = text.starts_with("0x") || text.starts_with("0X");
  const std::optional<std::uint32_t> word =
      WholeNumber<std::uint32_t>(text.substr(hex ? 2 : 0), hex ? 16 : 10);
  if (!word) return std::nullopt;
  return static_cast<std::int32_t>(*word);
}

// The bit the item names, after its sign.
std::int32_t PropertyBitNamed(std::string_view item) {
  const std::string_view name = item.substr(item.starts_with("+") || item.starts_with("-"));
  for (const PropertyBit& property : kPropertyBits)
    if (name == property.name) return property.bit;
  throw CommandError("not a property word or name: " + win::TerminalText(item) +
                     " (see: help properties)");
}

// The word the items make of the worksheet's current one, taken in order: a whole word replaces
// it, a name (or +name) sets its bit, -name clears it.
std::int32_t ChangedWord(std::int32_t word, Args items) {
  for (const std::string& item : items) {
    if (const std::optional<std::int32_t> whole = PropertyWord(item)) {
      word = *whole;
      continue;
    }
    const std::int32_t bit = PropertyBitNamed(item);
    word = item.starts_with("-") ? word & ~bit : word | bit;
  }
  return word;
}

// The word is read from the server each time: the preferences, a saved report or the
// connections dialog may have given it.
void Properties(CommandContext& context, Args args) {
  AddInSession& session = context.session;
  const std::string cube = ReportCube(session);
  excel::Worksheet& sheet = session.ActiveSheet();
  std::int32_t word = 0;
  CheckStatus(session.Server().GetSheetProperties(cube, Dispatch(sheet), word),
              win::TerminalText(cube));
  if (args.empty()) {
    context.out << WordText(word) << "\n";
    return;
  }
  CheckStatus(session.Server().SetSheetProperties(cube, Dispatch(sheet), ChangedWord(word, args)),
              win::TerminalText(cube));
}

// Query formulas are calculated again by a replacement over the worksheet. A worksheet the server
// protected, as it protects every worksheet it adds, has no password: it is unprotected for the
// replacement and protected again, as the server's writers do.
void RecalcQueryFormulasOfReport(excel::Worksheet& sheet) {
  if (!sheet.ProtectContents() || !sheet.Password().empty()) return RecalcQueryFormulas(sheet);
  sheet.Unprotect("");
  try {
    RecalcQueryFormulas(sheet);
  } catch (const win::PlatformException&) {
    sheet.Protect("", true);
    throw;
  }
  sheet.Protect("", true);
}

void Refresh(CommandContext& context, Args args) {
  AddInSession& session = context.session;
  const std::string cube = args.empty() ? KnownCube(session) : CubeName(args[0]);
  CheckLayoutStatus(context, "refresh",
                    session.Server().RefreshSheet(cube, Dispatch(session.ActiveSheet())),
                    "a cube that could be opened");
  // Query formulas outside the crosstab show what they showed when the workbook was saved until
  // they are calculated again: those of every open workbook, which may ask the same cube.
  for (const auto& book : session.Spreadsheet().Workbooks())
    for (const auto& sheet : book->Sheets())
      if (HoldsQueryFormula(*sheet)) RecalcQueryFormulasOfReport(*sheet);
}

void RefreshFormulas(CommandContext& context, Args) {
  AddInSession& session = context.session;
  const std::int32_t count =
      session.Server().UpdateFormulasInWBook(Dispatch(session.ActiveWorkbook()));
  context.out << "refreshed " << count << " query formula" << (count == 1 ? "" : "s") << "\n";
}

// The server's answer when no label at the cell can be drilled.
constexpr std::int32_t kNoChildNodes = 43;

void Drill(CommandContext& context, Args args) {
  AddInSession& session = context.session;
  const excel::CellPos cell = CellArgument(args[0]);
  const std::int32_t status = session.Server().ZVDrill(
      KnownCube(session), Dispatch(session.ActiveSheet()), cell.row, cell.column);
  if (status == kNoChildNodes)
    throw CommandError("drill: nothing to drill at " + win::TerminalText(args[0]) +
                       ": no label there has categories below it (a leaf, or a cell outside the "
                       "crosstab)");
  CheckStatus(status, "an open cube");
}

constexpr const char* kNavigatorCaption = "Navigator";

// The navigator may place its report on a new worksheet, which then is the active one.
void Navigator(CommandContext& context, Args) {
  AddInSession& session = context.session;
  excel::Workbook& book = session.ActiveWorkbook();
  const std::size_t sheets = book.Sheets().size();
  CheckStatus(session.Server().ShowNavigator(ReportCube(session), Dispatch(session.ActiveSheet())),
              "an open cube");
  if (book.Sheets().size() != sheets) session.SheetActivated();
}

using CellRequest = std::int32_t (XLServerDriver::*)(const std::string&, ole::DispatchPtr,
                                                     std::int32_t, std::int32_t);

// A report refuses the request at a cell that holds none of its labels.
void DeleteAt(CommandContext& context, Args args, CellRequest request, const char* command) {
  AddInSession& session = context.session;
  const excel::CellPos cell = CellArgument(args[0]);
  const std::string cube = ReportCube(session);
  excel::Worksheet& sheet = session.ActiveSheet();
  const std::int32_t status =
      (session.Server().*request)(cube, Dispatch(sheet), cell.row, cell.column);
  if (status != 0 && HoldsReport(session.Server(), sheet))
    throw CommandError(std::string(command) + ": nothing was removed: " +
                       win::TerminalText(args[0]) + " holds no label of the crosstab");
  CheckStatus(status, win::TerminalText(cube));
}

void DeleteLevel(CommandContext& context, Args args) {
  DeleteAt(context, args, &XLServerDriver::DeleteLevel, "delete-level");
}

void DeleteCategory(CommandContext& context, Args args) {
  DeleteAt(context, args, &XLServerDriver::DeleteCategory, "delete-category");
  // The server's request at a cell answers success but changes nothing by its design.
  throw CommandError("the server removes no category at a cell: the crosstab is unchanged");
}

// The dialog shows the workbook's cubes; without one it does not open, and says nothing. Before
// it opens, the server closes every cube nothing uses: one opened and not attached yet too.
void Connections(CommandContext& context, Args) {
  AddInSession& session = context.session;
  excel::Workbook& book = session.ActiveWorkbook();
  session.Server().ShowConnectionProperties(Dispatch(book));
  if (context.windows->Shown()) return;
  if (const std::string* opened = session.CubeOf(book))
    throw CommandError("the cube " + win::TerminalText(*opened) +
                       " was closed, since no worksheet or query formula of the workbook used it "
                       "yet; the dialog lists only cubes in use (use: open CUBE, then attach)");
  throw CommandError("no cube is open for this workbook (use: open CUBE)");
}

// The cube argument of a query formula as the spreadsheet reads it; empty when it has none.
std::string QueryFormulaCube(const std::string& formula) {
  const std::optional<excel::ParsedFormula> parsed =
      excel::ParseFormula(formula, win::CurrentLocaleData().list_separator);
  return parsed && parsed->args.size() > 1 ? parsed->args[1].text : std::string();
}

// The query formula in the cell, explained by the cube its own argument names, as its value is
// answered; a crosstab cell that shows its value, explained by its report. The server tells in a
// box why a query formula's cell cannot be answered, which fails the command.
void Explain(CommandContext& context, Args args) {
  AddInSession& session = context.session;
  const excel::CellPos cell = CellArgument(args[0]);
  const excel::Cell* content = session.ActiveSheet().Cells().Find(cell);
  const std::string formula = content ? content->formula : "";
  if (!formula.starts_with("=ZVQuery(") &&
      session.Server().ExplainDataOnly(Dispatch(session.ActiveSheet()), cell.column, cell.row) !=
          kNotFound)
    return;
  if (session.Server().Explain(QueryFormulaCube(formula), Dispatch(session.ActiveWorkbook()),
                               formula) == kNotFound &&
      !context.windows->Shown())
    throw CommandError(win::TerminalText(args[0]) + " holds no query formula");
}

// The areas, comma-separated ("B3:C5,E4"), selected on the active worksheet as a person selects
// them: the first area's top left cell becomes the active cell.
void Select(CommandContext& context, Args args) {
  std::vector<excel::Rect> areas;
  const std::string& text = args[0];
  for (std::size_t start = 0; start <= text.size();) {
    const std::size_t comma = std::min(text.find(',', start), text.size());
    const std::string part = text.substr(start, comma - start);
    const std::optional<excel::Rect> area = excel::ParseRangeName(part);
    if (!area)
      throw CommandError("not a range: " + win::TerminalText(part) + " (write e.g. B3:C5)");
    areas.push_back(*area);
    start = comma + 1;
  }
  try {
    context.session.ActiveSheet().Select(areas, areas.front().first);
  } catch (const win::PlatformException& e) {
    throw CommandError("select: " + win::TerminalText(e.what()));
  }
}

struct QueryArguments {
  std::string context;
  std::string measure;
};

// The encoded context and measure of the query formula in the cell; nothing for any other cell.
std::optional<QueryArguments> QueryFormulaAt(const excel::Worksheet& sheet, excel::CellPos cell) {
  const excel::Cell* content = sheet.Cells().Find(cell);
  if (!content) return std::nullopt;
  const std::optional<excel::ParsedFormula> formula =
      excel::ParseFormula(content->formula, win::CurrentLocaleData().list_separator);
  // ZVQuery(GetWB(), cube, context, measure, cached value, currency)
  if (!formula || !win::SameName(formula->name, "ZVQuery") || formula->args.size() != 6)
    return std::nullopt;
  return QueryArguments{formula->args[2].text, formula->args[3].text};
}

// A query formula is drilled through by its own context and measure, wherever it stands; any
// other cell by its place in the crosstab.
void DrillThroughFrom(CommandContext& context, Args args, bool to_default) {
  AddInSession& session = context.session;
  excel::Worksheet& sheet = session.ActiveSheet();
  const std::string command = to_default ? "drill-default" : "drill-through";
  // The server drills nothing from a worksheet without a report, and says nothing.
  if (!HoldsReport(session.Server(), sheet))
    throw CommandError(command + ": the active worksheet holds no report");
  if (!args.empty()) {
    const excel::CellPos cell = CellArgument(args[0]);
    sheet.Select({excel::Rect{cell, cell}}, cell);
  }
  const excel::CellPos cell = sheet.ActiveCell();
  const QueryArguments query = QueryFormulaAt(sheet, cell).value_or(QueryArguments{});
  const std::int32_t status =
      session.Server().DrillThrough(Dispatch(sheet), to_default, query.context, query.measure);
  // A report target may have started an outside program, or opened on a worksheet of its own,
  // which is now the active one.
  if (OutsidePrograms* programs = session.Outside()) programs->ShowCalls(context.out);
  session.SheetActivated();
  // The server's message said why.
  if (status == kNotFound)
    throw CommandError(command + ": nothing was drilled through from " +
                       excel::ColumnLetters(cell.column) + std::to_string(cell.row));
  // The request answers 0 also for a target refused, a file not located, a chooser cancelled:
  // the windows tell.
}

void DrillThrough(CommandContext& context, Args args) { DrillThroughFrom(context, args, false); }

void DrillDefault(CommandContext& context, Args args) { DrillThroughFrom(context, args, true); }

// Whether a cell of the selection holds a query formula, as each crosstab cell converted does.
bool SelectionHoldsQueryFormula(const excel::Worksheet& sheet) {
  bool holds = false;
  for (const excel::Rect& area : sheet.SelectionAreas())
    sheet.Cells().ForEach(area, [&](excel::CellPos, const excel::Cell& cell) {
      holds = holds || cell.formula.str().starts_with("=ZVQuery(");
    });
  return holds;
}

// The server converts the selected cells inside the crosstab and answers done for any others.
void Convert(CommandContext& context, Args) {
  AddInSession& session = context.session;
  excel::Worksheet& sheet = session.ActiveSheet();
  if (session.Server().ConvertToQuery(Dispatch(sheet)) == kNotFound)
    throw CommandError("the active worksheet is not a report of an open cube");
  if (!SelectionHoldsQueryFormula(sheet))
    throw CommandError(
        "convert: the selection holds no cell of the crosstab's values; nothing "
        "was converted");
}

// The filter bar as a person sees it: the filter line of a report worksheet (one popup per
// dimension of the sheet's context, captioned with its category), or one disabled placeholder.
excel::CommandBar& FilterBar(AddInSession& session) {
  excel::CommandBar* bar = session.FilterBar();
  if (!bar) throw CommandError(session.FilterBarProblem());
  return *bar;
}

bool ShowsFilterLine(const excel::CommandBar& bar) {
  return !bar.Controls().empty() && bar.Controls().front()->Enabled();
}

// Dimension N's popup, opened as a person opens it: its action has the server fill it.
excel::CommandBarControl& OpenFilterPopup(AddInSession& session, const std::string& position) {
  const excel::CommandBar& bar = FilterBar(session);
  if (bar.Controls().empty()) throw CommandError("the filter bar is empty");
  if (!ShowsFilterLine(bar)) {
    CheckReportRebuilt(session, kNoFilterLine);
    throw CommandError("the filter bar shows no filter line: " +
                       win::TerminalText(bar.Controls().front()->DescriptionText()));
  }
  const std::int32_t index = Number(position, "a dimension number");
  const auto& popups = bar.Controls();
  if (index < 1 || index > static_cast<std::int32_t>(popups.size()))
    throw CommandError("the filter line has no dimension " + position + " (it has " +
                       std::to_string(popups.size()) + ")");
  excel::CommandBarControl& popup = *popups[index - 1];
  popup.Open();
  return popup;
}

// Entries one a line, a line of dashes for a separator, the current category marked "*",
// a sub-popup's entries indented below its caption.
void ListEntries(std::ostream& out, const excel::CommandBar& bar, const std::string& indent) {
  for (const auto& control : bar.Controls()) {
    if (control->BeginGroup()) out << indent << "----\n";
    out << indent << win::TerminalText(control->Caption()) << (control->Enabled() ? "" : "  *")
        << "\n";
    if (control->PopupBar()) ListEntries(out, *control->PopupBar(), indent + "  ");
  }
}

template <class Matches>
excel::CommandBarControl* FindEntry(const excel::CommandBar& bar, const Matches& matches) {
  for (const auto& control : bar.Controls()) {
    if (control->PopupBar()) {
      if (auto* found = FindEntry(*control->PopupBar(), matches)) return found;
    } else if (matches(control->Caption())) {
      return control.Get();
    }
  }
  return nullptr;
}

// The entry of that caption; without one, the entry whose caption differs only in case.
excel::CommandBarControl* FindEntry(const excel::CommandBar& bar, const std::string& title) {
  if (auto* exact = FindEntry(bar, [&](const std::string& caption) { return caption == title; }))
    return exact;
  return FindEntry(
      bar, [&](const std::string& caption) { return win::SameTextIgnoringCase(caption, title); });
}

void Context(CommandContext& context, Args args) {
  AddInSession& session = context.session;
  if (args.empty()) {
    const excel::CommandBar& bar = FilterBar(session);
    if (!ShowsFilterLine(bar)) CheckReportRebuilt(session, kNoFilterLine);
    std::int32_t position = 0;
    for (const auto& popup : bar.Controls()) {
      if (popup->Enabled())
        context.out << ++position << "  " << win::TerminalText(popup->Caption()) << "\n";
      else
        context.out << win::TerminalText(popup->Caption())
                    << "  (disabled: " << win::TerminalText(popup->DescriptionText()) << ")\n";
    }
    return;
  }
  excel::CommandBarControl& popup = OpenFilterPopup(session, args[0]);
  if (args.size() == 1) {
    ListEntries(context.out, *popup.PopupBar(), "");
    return;
  }
  excel::CommandBarControl* entry = FindEntry(*popup.PopupBar(), args[1]);
  if (!entry)
    throw CommandError("dimension " + args[0] + " offers no " + win::TerminalText(args[1]));
  entry->Choose();  // the current category (disabled) changes nothing
}

// The filter line, when the active worksheet has one: which measure and filter its values show.
void PrintFilterLine(std::ostream& out, AddInSession& session) {
  const excel::CommandBar* bar = session.FilterBar();
  if (!bar || !ShowsFilterLine(*bar)) return;
  out << "Filter:";
  const char* separator = " ";
  for (const auto& popup : bar->Controls()) {
    out << separator << win::TerminalText(popup->Caption());
    separator = " | ";
  }
  out << "\n";
}

void Show(CommandContext& context, Args args) {
  if (!args.empty() && args[0] != "formulas")
    throw CommandError("show takes nothing or \"formulas\"");
  PrintFilterLine(context.out, context.session);
  if (!PrintSheetTable(context.out, context.session.ActiveSheet(),
                       args.empty() ? TableContent::kValues : TableContent::kFormulas))
    throw CommandError("show: interrupted");
}

// Typed into the cell as a person types: a formula, a number or a text.
void Enter(CommandContext& context, Args args) {
  const excel::CellPos cell = CellArgument(args[0]);
  try {
    context.session.ActiveSheet().Enter(cell, ole::Variant(args[1]));
  } catch (const win::PlatformException& e) {
    throw CommandError("enter: " + win::TerminalText(e.what()));
  }
}

void Sheet(CommandContext& context, Args args) {
  AddInSession& session = context.session;
  excel::Workbook& book = session.ActiveWorkbook();
  if (args.empty()) {
    for (const auto& sheet : book.Sheets())
      context.out << (sheet.Get() == book.ActiveSheet() ? "* " : "  ")
                  << win::TerminalText(sheet->Name()) << "\n";
    return;
  }
  // A new worksheet becomes the active one as it is added: the one left is known before.
  const ole::Ref<excel::Worksheet> left(&session.ActiveSheet());
  ole::Ref<excel::Worksheet> sheet = book.SheetNamed(args[0]);
  if (!sheet) {
    sheet = book.AddSheet();
    try {
      sheet->SetName(args[0]);
    } catch (const win::PlatformException&) {
      book.DeleteSheet(*sheet);  // a name the workbook refuses leaves no sheet behind
      throw;
    }
  }
  session.ActivateSheet(*left, *sheet);
}

// As the spreadsheet's Window menu lists the open workbooks and brings one to the front: the
// worksheet active in it becomes the one the person looks at.
void Workbook(CommandContext& context, Args args) {
  AddInSession& session = context.session;
  excel::Application& spreadsheet = session.Spreadsheet();
  if (args.empty()) {
    for (const auto& book : spreadsheet.Workbooks())
      context.out << (book.Get() == spreadsheet.ActiveWorkbook() ? "* " : "  ")
                  << win::TerminalUtf8Text(book->Name()) << "\n";
    return;
  }
  const auto& books = spreadsheet.Workbooks();
  const auto named = std::ranges::find_if(
      books, [&](const auto& book) { return win::SameName(book->Name(), args[0]); });
  if (named == books.end())
    throw CommandError("no workbook " + win::TerminalUtf8Text(args[0]) +
                       " is open (workbook lists them)");
  excel::Worksheet* sheet = (*named)->ActiveSheet();
  if (!sheet) throw CommandError("the workbook has no active worksheet");
  session.ActivateSheet(session.ActiveSheet(), *sheet);
}

// As a person renames the worksheet on its tab.
void Rename(CommandContext& context, Args args) {
  try {
    context.session.ActiveSheet().SetName(args[0]);
  } catch (const win::PlatformException& e) {
    throw CommandError("rename: " + win::TerminalText(e.what()));
  }
}

// The spreadsheet names a file in its messages by the bytes it was given: the path as typed.
template <class Request>
void FileRequest(const char* command, Request request) {
  try {
    request();
  } catch (const win::PlatformException& e) {
    throw CommandError(std::string(command) + ": " + win::TerminalUtf8Text(e.what()));
  }
}

// Another process saved over the workbook's file, or changed it, since this one read or wrote
// it: replacing it would drop that work unseen, so the person is asked first, as before any file
// is replaced (in a script nobody answers, and nothing is replaced).
void AskBeforeReplacingChanges(const excel::Workbook& book, const std::string& path,
                               const char* command) {
  if (!excel::ChangedSinceRead(book, path)) return;
  const std::int32_t answer = win::MessageBox(
      win::kNoWindow,
      "'" + win::Utf8ToWindows1252(book.Name()) +
          "' was changed on disk since it was opened or last saved here.\nDo you want to "
          "replace it?",
      kSpreadsheetCaption, win::MB_YESNO | win::MB_ICONWARNING);
  if (answer != win::IDYES)
    throw CommandError(std::string(command) + ": " + win::TerminalUtf8Text(path) +
                       " was changed on disk since it was opened or last saved; it was not "
                       "replaced");
}

// Why a file named as the person typed it was not written: an open cube's file.
std::string OpenCubeFileText(const std::string& named) {
  return win::TerminalUtf8Text(named) + " is the file of an open cube; it was not replaced";
}

// The data server holds an open cube's file open, and the platform lets no save replace it; the
// server says so.
void RefuseOpenCubeFile(AddInSession& session, const std::string& path, const char* command) {
  if (!session.Server().CanReplaceFile(path))
    throw CommandError(std::string(command) + ": " + OpenCubeFileText(path));
}

// The save handler, then the workbook's file. The handler's boxes tell what the saved file will
// lack (reports that could not be saved into it); when the file cannot be written at all they are
// not true, and the save's own message says why nothing was saved.
void SaveWorkbookAs(AddInSession& session, excel::Workbook& book, const std::string& path,
                    const char* command) {
  RefuseOpenCubeFile(session, path, command);
  // Held from the check for another process's change to the rename: another zvxl that saves
  // the file meanwhile waits, then finds this save's change, as any change made before its own.
  std::optional<excel::WorkbookSaveLock> lock;
  FileRequest(command, [&] { lock.emplace(); });
  AskBeforeReplacingChanges(book, path, command);
  AddInMacros macros(session);
  FileRequest(command, [&] {
    win::HeldBoxes held;
    try {
      macros.SaveWorkbook(book);
    } catch (const CommandError& e) {
      throw CommandError(std::string(command) + ": " + win::TerminalUtf8Text(path) +
                         " was not saved: " + e.what());
    }
    excel::SaveWorkbookFile(book, path);
    held.Show();
  });
  // The file is saved all the same: what it holds is the person's, and only its load may stop.
  if (const std::optional<AddInMacros::LoadWork> work = macros.LoadWorkPastBound(book))
    win::WriteDiagnosticUtf8Line(std::string(command) + ": warning: " + path +
                                 " may not open again: rebuilding its reports takes about " +
                                 std::to_string(work->replay) + " steps of work, more than the " +
                                 std::to_string(work->bound) + " its load allows");
}

// Where the workbook was saved last; a workbook never saved asks for its file, as Save As does.
void SaveWorkbook(AddInSession& session, excel::Workbook& book, const char* command) {
  const std::string path =
      !book.Path().empty()
          ? (std::filesystem::path(book.Path()) / book.Name()).string()
          : FullPath(AskFile(command, {false, kWorkbookFilter, "zvw", book.Name()}));
  SaveWorkbookAs(session, book, path, command);
}

void Save(CommandContext& context, Args args) {
  excel::Workbook& book = context.session.ActiveWorkbook();
  if (args.empty()) return SaveWorkbook(context.session, book, "save");
  const std::string path = FullPath(args[0]);
  // A copy for other spreadsheet programs: the workbook keeps its own file and name, and no
  // report is saved into it.
  if (excel::IsXlsxFileName(path)) {
    RefuseOpenCubeFile(context.session, path, "save");
    return FileRequest("save", [&] { excel::SaveXlsxFile(book, path); });
  }
  SaveWorkbookAs(context.session, book, path, "save");
}

// The workbook opens whatever its Auto_Open does; a run that stopped at an error no handler of
// the modules took is the command's error, after the spreadsheet's message box, since its reports
// were not all rebuilt. An error the modules' own handler took is theirs to tell, and told.
void Load(CommandContext& context, Args args) {
  const std::string path = FullPath(FileArgument(args, "load", {true, kWorkbookFilter, "zvw"}));
  ole::Ref<excel::Workbook> book;
  FileRequest("load", [&] { book = context.session.Spreadsheet().OpenWorkbook(path); });
  const MacroOutcome opened = AddInMacros(context.session).OpenWorkbook(*book);
  // Its Auto_Open rebuilt the reports from what the file holds: nothing of the person's is in
  // the workbook yet.
  book->SetSaved(true);
  context.session.SheetActivated();
  if (!opened.error.empty() && !opened.handled)
    throw CommandError("load: the workbook's Auto_Open stopped at " +
                       win::TerminalText(opened.error));
}

void WriteReport(CommandContext& context, Args args) {
  AddInSession& session = context.session;
  excel::Worksheet& sheet = session.ActiveSheet();
  // The server writes nothing for a worksheet without a report, and blames the file.
  if (!HoldsReport(session.Server(), sheet))
    throw CommandError("write-report: the active worksheet holds no report");
  const std::string typed =
      FileArgument(args, "write-report", {false, kReportFilter, "zvx", sheet.Name()});
  const std::string path = FullPath(typed);
  const std::int32_t status = session.Server().WriteZVX(Dispatch(sheet), path);
  if (status == kFileOpen) throw CommandError(OpenCubeFileText(typed));
  if (status == 1) {
    // The server leaves the file's status as the last error when the file was what failed.
    const std::uint32_t cause = win::GetLastError();
    throw CommandError(
        "could not write the report of the active worksheet to " + win::TerminalUtf8Text(typed) +
        (cause == win::ERROR_SUCCESS ? "" : ": " + win::FileStatusText(path, cause)));
  }
  CheckStatus(status, "a cube");
}

// Why the file save-as asked for was not written, from the status the server leaves as the last
// error when the file was what failed; empty when it left none. The file the server's dialog
// named is not known here, so a cause told by looking at it is said whole.
std::string SaveAsCause() {
  const std::uint32_t cause = win::GetLastError();
  if (cause == win::ERROR_SUCCESS) return "";
  if (cause == win::ERROR_BAD_FILE_TYPE)
    return ": it is not a regular file (a link, a FIFO, a device or a folder)";
  return ": " + win::FileStatusText("", cause);
}

void SaveAs(CommandContext& context, Args) {
  AddInSession& session = context.session;
  // The server saves nothing from a worksheet without a report, and says nothing.
  if (!HoldsReport(session.Server(), session.ActiveSheet()))
    throw CommandError("save-as: the active worksheet holds no report");
  const std::int32_t status =
      session.Server().SaveAs(Dispatch(session.ActiveSheet()), Dispatch(session.ActiveWorkbook()));
  const std::string why = SaveAsCause();
  if (status == 1) throw CommandError("save-as: the report file could not be written" + why);
  if (status == kFileOpen)
    throw CommandError("save-as: the file is an open cube's; nothing was saved");
  // The server's message said why.
  if (status != 0)
    throw CommandError("save-as: the sub-cube was not saved" + why +
                       " (the data server answered status " + std::to_string(status) + ")");
  // Answered 0 also when the dialog was cancelled or the server refused the name and said why:
  // the windows tell.
}

void ReadReport(CommandContext& context, Args args) {
  AddInSession& session = context.session;
  // "here" alone asks for the file and reads it onto the active worksheet.
  const bool here = !args.empty() && args.back() == "here";
  const Args file = args.first(args.size() - (here ? 1 : 0));
  if (file.size() > 1) throw CommandError("read-report takes [FILE] [here]");
  excel::Workbook& book = session.ActiveWorkbook();
  const ole::DispatchPtr into = here ? Dispatch(session.ActiveSheet()) : nullptr;
  const std::string path =
      FullPath(FileArgument(file, "read-report", {true, kReportFilter, "zvx"}));
  // The server has said why in its message.
  if (session.Server().ReadZVX(Dispatch(book), into, path) != 1)
    throw CommandError("read-report: no report was read from " + win::TerminalUtf8Text(path));
  session.SheetActivated();
}

void Preferences(CommandContext& context, Args) { context.session.Server().ShowPreferences(); }

void About(CommandContext& context, Args) { context.session.Application().About(); }

// The server's answer when the report was not published.
constexpr std::int32_t kNothingPublished = 1;

void Publish(CommandContext& context, Args) {
  const std::int32_t status =
      context.session.Server().PublishToMarqen(Dispatch(context.session.ActiveSheet()));
  // The server's or the utility's message said why.
  if (status == kNothingPublished) throw CommandError("publish: nothing was published");
  CheckStatus(status, "a cube");
}

void Portal(CommandContext& context, Args) {
  const std::vector<std::string> documents = outside::ListPortal();
  if (documents.empty()) context.out << "nothing published\n";
  for (const std::string& document : documents)
    context.out << win::TerminalUtf8Text(document) << "\n";
}

// The launchers of the installation's documents: nothing is started, the launcher only says what.
void Books(CommandContext& context, Args) { context.session.Application().RunBooksOnLine(); }
void Tour(CommandContext& context, Args) { context.session.Application().RunQuickTour(); }
void Web(CommandContext& context, Args) { context.session.Application().ShowValtraneWeb(); }
void HelpFile(CommandContext& context, Args) {
  if (!context.session.Application().RunHelp())
    throw CommandError("helpfile: no help file could be opened");
}

// The spreadsheet's question before it closes a workbook holding changes; answers false for
// Cancel. Yes saves, and a save that did not happen raises, so that nothing is dropped.
bool SavedOrDropped(AddInSession& session, excel::Workbook& book) {
  const std::int32_t answer = win::MessageBox(
      win::kNoWindow,
      "Do you want to save the changes you made to '" + win::Utf8ToWindows1252(book.Name()) + "'?",
      kSpreadsheetCaption, win::MB_YESNOCANCEL | win::MB_ICONEXCLAMATION);
  if (answer == win::IDNO) return true;
  if (answer != win::IDYES) return false;
  SaveWorkbook(session, book, "quit");
  return true;
}

// A person at a terminal is asked about every workbook holding changes, in turn; a script
// leaves at once, as it always has.
void Quit(CommandContext& context, Args) {
  if (context.at_terminal)
    for (const auto& book : std::vector(context.session.Spreadsheet().Workbooks()))
      if (!book->Saved() && !SavedOrDropped(context.session, *book)) return;
  context.quit = true;
}

void Help(CommandContext& context, Args args);

constexpr Command kCommands[] = {
    {"open", "[CUBE]",
     "open a cube file for the active workbook (left out: a cube or a report picked in the "
     "server's open dialog)",
     0, 1, Open, true, Windows::kOwnAnswer},
    {"attach", "[CUBE]", "attach the active worksheet to the cube and lay out its crosstab", 0, 1,
     Attach, true},
    {"update", "[CUBE]", "bring the active worksheet's crosstab up to date", 0, 1, Update, true},
    {"properties", "[WORD | [+|-]NAME...]",
     "show or set the worksheet's property word, or set (+) and clear (-) its bits; the crosstab "
     "shows them from the next update",
     0, 16, Properties},
    {"refresh", "[CUBE]", "refresh the active worksheet, reconnecting its cube when needed", 0, 1,
     Refresh, true},
    {"refresh-formulas", "",
     "set the cached value of every query formula outside the crosstabs to what its cell shows", 0,
     0, RefreshFormulas},
    {"drill", "CELL", "drill down (or up) on the label in the cell, e.g. drill A3", 1, 1, Drill},
    {"delete-level", "CELL", "remove the level of the label in the cell", 1, 1, DeleteLevel},
    {"delete-category", "CELL",
     "ask the server to remove the label's category (its request changes nothing)", 1, 1,
     DeleteCategory},
    {"navigator", "",
     "explore the active worksheet's crosstab in the navigator and place the result on it or on a "
     "new worksheet",
     0, 0, Navigator, false, Windows::kNavigator},
    {"connections", "",
     "show the workbook's cubes and worksheets and edit their properties (a dialog)", 0, 0,
     Connections},
    {"explain", "CELL",
     "explain the query formula or crosstab cell in the cell: its filter, labels and currency", 1,
     1, Explain},
    {"select", "RANGE[,RANGE]", "select cells of the active worksheet, e.g. select B3:C5,E4", 1, 1,
     Select},
    {"drill-through", "[CELL]",
     "drill through from the cell (left out: the active cell) or its query formula, choosing "
     "among its targets",
     0, 1, DrillThrough},
    {"drill-default", "[CELL]",
     "drill through from the cell (left out: the active cell) to the target chosen last", 0, 1,
     DrillDefault},
    {"convert", "", "write the selected crosstab cells as query formulas", 0, 0, Convert},
    {"context", "[N [CATEGORY]]",
     "show the filter bar, open dimension N's popup, or choose CATEGORY (its caption) in it", 0, 2,
     Context},
    {"show", "[formulas]",
     "print the active worksheet as a table (or its formulas), under its filter line", 0, 1, Show},
    {"enter", "CELL TEXT", "type the text into the cell, e.g. a copied query formula", 2, 2, Enter},
    {"sheet", "[NAME]", "list the worksheets, or activate NAME (added when missing)", 0, 1, Sheet},
    {"workbook", "[NAME]", "list the open workbooks, or activate NAME", 0, 1, Workbook, true},
    {"rename", "NAME", "rename the active worksheet", 1, 1, Rename},
    {"save", "[FILE]",
     "save the workbook (to FILE; never saved: picked in a file dialog; FILE.xlsx: a copy for "
     "other spreadsheets)",
     0, 1, Save, true},
    {"load", "[FILE]", "open a saved workbook (left out: picked in a file dialog)", 0, 1, Load,
     true, Windows::kOwnAnswer},
    {"write-report", "[FILE]",
     "write the active worksheet's report to a report file (left out: picked in a file dialog)", 0,
     1, WriteReport, true},
    {"save-as", "",
     "save the active worksheet's report, or the sub-cube it shows, under a name the save dialog "
     "asks for",
     0, 0, SaveAs, true},
    {"read-report", "[FILE] [here]",
     "rebuild a report file (left out: picked in a file dialog) on a new worksheet (or on the "
     "active one)",
     0, 2, ReadReport, true},
    {"preferences", "", "show the options sheet, whose OK keeps the preferences for later sessions",
     0, 0, Preferences},
    {"about", "", "show the server's About box", 0, 0, About},
    {"publish", "", "publish the active worksheet's report of a remote cube to the portal", 0, 0,
     Publish},
    {"portal", "", "list the documents published to the portal", 0, 0, Portal},
    {"books", "", "open the on-line book", 0, 0, Books},
    {"tour", "", "start the quick tour", 0, 0, Tour},
    {"web", "", "open the web page", 0, 0, Web},
    {"helpfile", "", "open the contents of the help file", 0, 0, HelpFile},
    {"help", "[COMMAND]", "list the commands, or show one", 0, 1, Help},
    {"quit", "", "leave zvxl (at a terminal, asking to save each workbook holding changes)", 0, 0,
     Quit},
};

void Describe(std::ostream& out, const Command& command) {
  std::string usage = std::string(command.name) + " " + command.arguments;
  usage.resize(std::max<std::size_t>(usage.size() + 2, 32), ' ');
  out << usage << command.help << "\n";
}

const Command* FindCommand(const std::string& name) {
  const std::string wanted = name == "exit" ? "quit" : name;
  for (const Command& command : kCommands)
    if (wanted == command.name) return &command;
  return nullptr;
}

void Help(CommandContext& context, Args args) {
  if (args.empty()) {
    for (const Command& command : kCommands) Describe(context.out, command);
    return;
  }
  const Command* command = FindCommand(args[0]);
  if (!command) throw CommandError("no command " + win::TerminalText(args[0]));
  Describe(context.out, *command);
  if (command->run == Properties) ListPropertyBits(context.out);
}

// The command's windows are watched while it runs; the context knows them for that time only.
class WatchedWindows {
public:
  WatchedWindows(CommandContext& context, const Command& command)
      : context_(context),
        outcomes_(command.windows == Windows::kNavigator ? kNavigatorCaption : "") {
    context_.windows = &outcomes_;
  }
  ~WatchedWindows() { context_.windows = nullptr; }
  WatchedWindows(const WatchedWindows&) = delete;
  WatchedWindows& operator=(const WatchedWindows&) = delete;

  const WindowOutcomes& Outcomes() const { return outcomes_; }

private:
  CommandContext& context_;
  WindowOutcomes outcomes_;  // changed by the windows' ends it watches
};

void RunWatched(CommandContext& context, const Command& command, Args args) {
  const WatchedWindows windows(context, command);
  command.run(context, args);
  if (command.windows != Windows::kOwnAnswer) windows.Outcomes().Check(command.name);
}

// A failing command names itself, whichever of its steps found the fault, so that the line a
// script stops with says which command of the line failed.
void RunNamed(CommandContext& context, const Command& command, Args args) {
  try {
    RunWatched(context, command, args);
  } catch (const CommandError& e) {
    const std::string named = std::string(command.name) + ": ";
    if (std::string_view(e.what()).starts_with(named)) throw;
    throw CommandError(named + e.what());
  }
}

}  // namespace

// One rule for every command: one that did nothing because a window said so (a box that only
// tells, a question or dialog cancelled) fails, also where the server answered it as done.
void RunCommand(CommandContext& context, const std::vector<std::string>& words) {
  const Command* command = FindCommand(words.at(0));
  if (!command)
    throw CommandError("unknown command " + win::TerminalUtf8Text(words[0]) + " (try: help)");
  if (words.size() - 1 < command->min_args || words.size() - 1 > command->max_args)
    throw CommandError(std::string("usage: ") + command->name + " " + command->arguments);
  if (command->names_files)
    return RunNamed(context, *command, Args(words.begin() + 1, words.end()));
  // A character the system's texts cannot hold refuses the command: replaced by "?", it could
  // name another category or code.
  std::vector<std::string> texts;
  for (std::size_t i = 1; i < words.size(); ++i) {
    std::string why;
    std::optional<std::string> text = win::TypedText(words[i], why);
    if (!text)
      throw CommandError(std::string(command->name) + ": argument " + std::to_string(i) +
                         " cannot be a text of the system: " + why);
    texts.push_back(*std::move(text));
  }
  RunNamed(context, *command, texts);
}

}  // namespace addin
