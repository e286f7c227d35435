// Query formulas that the user typed or copied outside the crosstabs of a workbook: refreshing
// the cached argument each carries from the value the cell shows, and re-pointing them to a cube
// found under another name. Cells are found with the spreadsheet's own search over the used
// range less the crosstab region; every match of a rectangle is collected before any is
// rewritten, so a rewrite cannot change what the search visits.
#include <optional>

#include "common/cell_range.h"
#include "common/cell_text.h"
#include "common/zvq_args.h"
#include "excel/wrappers.h"
#include "nodes/sheet/sheet_manager.h"
#include "ole/ole_exception.h"
#include "server/automation/xl_server.h"
#include "server/excel/excel_sheet.h"
#include "server/excel/workbook_cube.h"
#include "win/ascii_case.h"

using namespace ole;

namespace {

// What the search looks for: every query formula's text holds it.
constexpr const char* kQueryMark = "=ZVQ";
constexpr std::string_view kValuePrefix = "=ZVQuery(";
constexpr std::string_view kLabelPrefix = "=ZVQueryLabel(";

enum class QueryKind { kNone, kValue, kLabel };

// Both calls carry the cube and the cached text at the same places, so one position serves both.
static_assert(int{ZVQ_CUBE} == int{ZVQLABEL_CUBE} &&
              int{ZVQ_CACHED_VALUE} == int{ZVQLABEL_CACHED_LABEL});

// Only a formula that begins with one of the two calls is a query formula: text that merely
// mentions one, or a formula that calls one inside another, is the user's own.
QueryKind KindOf(const std::string& formula) {
  if (formula.starts_with(kValuePrefix)) return QueryKind::kValue;
  if (formula.starts_with(kLabelPrefix)) return QueryKind::kLabel;
  return QueryKind::kNone;
}

std::string FormulaOf(excel::XlRange& cell) {
  const Variant formula = cell.Formula();
  return formula.Vt() == VT_BSTR ? formula.AsBStr().Text() : std::string();
}

// A cell to rewrite and its new formula.
struct FormulaChange {
  excel::XlRange cell;
  std::string formula;
};

// Excel 95 takes a rectangle as its two corner cells, the later versions as one A1 text.
excel::XlRange RectRange(excel::XlWorksheet& worksheet, CellRect rect) {
  if (worksheet.GetVersion() == excel::Version::kExcel95) {
    return worksheet.Range(CExcelSheet::CellName(rect.left, rect.top),
                           CExcelSheet::CellName(rect.right, rect.bottom));
  }
  return worksheet.Range(CreateXLA1RangeString(rect, true, false));
}

// The used range without the crosstab region, as rectangles; none when the used range lies
// wholly inside the region.
std::vector<CellRect> SearchedArea(excel::XlWorksheet& worksheet,
                                   const std::optional<CellRect>& region) {
  const CellRect used = ParseXLR1C1RangeString(worksheet.UsedRange().Address(true), true);
  if (!region) return {used};
  std::vector<CellRect> parts;
  SubtractRange(*region, used, parts);
  return parts;
}

// Every cell of the range whose formula holds `what`, from the first match until the search
// comes round to it again.
std::vector<excel::XlRange> FindAll(excel::XlRange range, const std::string& what,
                                    bool match_case) {
  std::vector<excel::XlRange> found;
  excel::XlRange cell = range.Find(what, nullptr, match_case);
  if (cell.IsNull()) return found;
  const std::string first = cell.Address(true);
  do {
    found.push_back(std::move(cell));
    cell = range.Find(what, &found.back(), match_case);
  } while (!cell.IsNull() && cell.Address(true) != first);
  return found;
}

// Every matching cell of the searched area, in the search's order.
std::vector<excel::XlRange> FindInArea(excel::XlWorksheet& worksheet,
                                       const std::optional<CellRect>& region,
                                       const std::string& what, bool match_case) {
  std::vector<excel::XlRange> found;
  for (const CellRect& rect : SearchedArea(worksheet, region)) {
    for (excel::XlRange& cell : FindAll(RectRange(worksheet, rect), what, match_case)) {
      found.push_back(std::move(cell));
    }
  }
  return found;
}

// Writes the new formulas; answers how many. A worksheet protected without a password is
// unprotected around the writes and protected again even when one fails; one protected with a
// password is left as it is, so that a save never stops at it.
std::int32_t Apply(excel::XlWorksheet& worksheet, std::vector<FormulaChange>& changes) {
  if (changes.empty()) return 0;
  const bool was_protected = worksheet.ProtectContents();
  if (was_protected) {
    try {
      worksheet.Unprotect("");
    } catch (const win::PlatformException&) {
      return 0;
    }
  }
  try {
    for (FormulaChange& change : changes) change.cell.SetFormula(Variant(change.formula));
  } catch (const win::PlatformException&) {
    if (was_protected) worksheet.Protect("");
    throw;
  }
  if (was_protected) worksheet.Protect("");
  return static_cast<std::int32_t>(changes.size());
}

// The cached-argument text for the value a query cell shows; nothing for an error value, or for
// a label formula that shows no text. Only a value formula's status words are codes: a label
// reading "n/a" or "0" is a category's name.
std::optional<std::string> CachedText(const Variant& shown, QueryKind kind) {
  if (shown.Vt() == VT_ERROR) return std::nullopt;
  std::string text;
  if (shown.Vt() == VT_BSTR) {
    const std::string& words = shown.AsBStr().Text();
    if (kind == QueryKind::kLabel || !EncodeZVError(words, text)) EncodeLabel(words, text);
    return text;
  }
  if (kind == QueryKind::kLabel) return std::nullopt;
  Variant number = shown;
  if (const HRESULT hr = number.ChangeType(VT_R8); FAILED(hr)) throw OleException(hr);
  EncodeCellValue(number.AsR8(), text);
  return text;
}

// The query formula with its cached argument set to what the cell shows; nothing when it
// already holds that or cannot be read.
std::optional<std::string> RefreshedFormula(excel::XlRange& cell) {
  std::string formula = FormulaOf(cell);
  const QueryKind kind = KindOf(formula);
  if (kind == QueryKind::kNone) return std::nullopt;
  const std::optional<std::string> shown = CachedText(cell.Value(), kind);
  std::string cached;
  if (!shown || !ParseZVQ(formula, ZVQ_CACHED_VALUE, cached, true) || cached == *shown) {
    return std::nullopt;
  }
  ModifyZVQArg(formula, ZVQ_CACHED_VALUE, *shown, true);
  return formula;
}

struct Repointing {
  const std::string& old_name;
  const std::string& new_name;
  bool match_case;
  bool query_formulas_only;
};

bool SameCube(const std::string& argument, const Repointing& how) {
  return how.match_case ? argument == how.old_name : win::SameName(argument, how.old_name);
}

// Every occurrence of the old name in the text replaced, as the spreadsheet's Replace does.
std::string ReplacedText(const std::string& text, const Repointing& how) {
  const std::string searched = how.match_case ? text : win::FoldName(text);
  const std::string what = how.match_case ? how.old_name : win::FoldName(how.old_name);
  std::string result;
  std::size_t from = 0;
  for (std::size_t at = searched.find(what); at != std::string::npos;
       at = searched.find(what, from)) {
    result += text.substr(from, at - from) + how.new_name;
    from = at + what.size();
  }
  return result + text.substr(from);
}

// The cell's formula re-pointed to the new name; nothing when it does not change. A query
// formula changes only in its cube argument, and only when that argument is the old name
// itself: a cube whose name merely contains the old one keeps its formulas.
std::optional<std::string> RepointedFormula(excel::XlRange& cell, const Repointing& how) {
  std::string formula = FormulaOf(cell);
  if (KindOf(formula) == QueryKind::kNone) {
    if (how.query_formulas_only || formula.empty()) return std::nullopt;
    std::string replaced = ReplacedText(formula, how);
    return replaced != formula ? std::optional(std::move(replaced)) : std::nullopt;
  }
  std::string cube;
  if (!ParseZVQ(formula, ZVQ_CUBE, cube, true) || !SameCube(cube, how)) return std::nullopt;
  ModifyZVQArg(formula, ZVQ_CUBE, how.new_name, true);
  return formula;
}

// The query formula as it stands, for a cell that asks the cube: written again, the cell is
// calculated again.
std::optional<std::string> RecalculatedFormula(excel::XlRange& cell, const std::string& cube) {
  std::string formula = FormulaOf(cell);
  std::string named;
  if (KindOf(formula) == QueryKind::kNone || !ParseZVQ(formula, ZVQ_CUBE, named, true) ||
      !win::SameName(named, cube)) {
    return std::nullopt;
  }
  return formula;
}

template <class Rewrite>
std::int32_t RewriteCells(excel::XlWorksheet& worksheet, std::vector<excel::XlRange> cells,
                          Rewrite rewrite) {
  std::vector<FormulaChange> changes;
  for (excel::XlRange& cell : cells) {
    if (std::optional<std::string> formula = rewrite(cell)) {
      changes.push_back({std::move(cell), std::move(*formula)});
    }
  }
  return Apply(worksheet, changes);
}

}  // namespace

std::optional<CellRect> XLServer::CrosstabRegion(Dispatch* worksheet) {
  for (const CubeRef& cube : cubes_) {
    CSheetManager* sheet = cube->FindSheet(worksheet);
    if (!sheet) continue;
    const std::int32_t rows = sheet->GetCrosstabRows();
    const std::int32_t columns = sheet->GetCrosstabCols();
    if (rows < 1 || columns < 1) return std::nullopt;
    return CellRect{1, 1, columns, rows};
  }
  return std::nullopt;
}

template <class Step>
std::int32_t XLServer::SumOverWorksheets(const DispatchPtr& workbook, Step step) {
  if (!workbook || excel_version_ < 7 || excel_version_ > 9) return 0;
  const auto version = static_cast<excel::Version>(excel_version_);
  excel::XlWorksheets worksheets(excel::XlWorkbook(workbook, version).Worksheets(), version);
  const std::int32_t count = worksheets.Count();
  std::int32_t total = 0;
  for (std::int32_t index = 1; index <= count; ++index) {
    total += step(DispatchPtr(worksheets.Item(index).GetDispatch()));
  }
  return total;
}

std::int32_t XLServer::UpdateFormulasInWBook(const DispatchPtr& workbook) {
  const DispatchPtr self(this);
  return SumOverWorksheets(
      workbook, [this](const DispatchPtr& worksheet) { return UpdateSheetFormulas(worksheet); });
}

std::int32_t XLServer::UpdateSheetFormulas(const DispatchPtr& worksheet) {
  if (!worksheet || excel_version_ < 7 || excel_version_ > 9) return 0;
  excel::XlWorksheet sheet(worksheet, static_cast<excel::Version>(excel_version_));
  return RewriteCells(sheet, FindInArea(sheet, CrosstabRegion(worksheet.Get()), kQueryMark, true),
                      RefreshedFormula);
}

void XLServer::RecalcQueryFormulas(const CWorkbookCube& cube) {
  const std::string& name = cube.GetTitle();
  SumOverWorksheets(DispatchPtr(cube.GetWorkbook()), [&](const DispatchPtr& worksheet) {
    if (!worksheet) return 0;
    excel::XlWorksheet sheet(worksheet, static_cast<excel::Version>(excel_version_));
    return RewriteCells(sheet, FindInArea(sheet, CrosstabRegion(worksheet.Get()), kQueryMark, true),
                        [&name](excel::XlRange& cell) { return RecalculatedFormula(cell, name); });
  });
}

std::int32_t XLServer::RepointQueryFormulas(const std::string& old_name,
                                            const std::string& new_name,
                                            const DispatchPtr& workbook, bool match_case,
                                            bool query_formulas_only, bool outside_crosstab_only) {
  return SumOverWorksheets(workbook, [&](const DispatchPtr& worksheet) {
    return RepointSheetQueryFormulas(old_name, new_name, worksheet, match_case, query_formulas_only,
                                     outside_crosstab_only);
  });
}

std::int32_t XLServer::RepointSheetQueryFormulas(const std::string& old_name,
                                                 const std::string& new_name,
                                                 const DispatchPtr& worksheet, bool match_case,
                                                 bool query_formulas_only,
                                                 bool outside_crosstab_only) {
  // An empty name would match every cell and names no cube.
  if (old_name.empty() || !worksheet || excel_version_ < 7 || excel_version_ > 9) return 0;
  excel::XlWorksheet sheet(worksheet, static_cast<excel::Version>(excel_version_));
  const std::optional<CellRect> region =
      outside_crosstab_only ? CrosstabRegion(worksheet.Get()) : std::nullopt;
  const Repointing how{old_name, new_name, match_case, query_formulas_only};
  return RewriteCells(sheet, FindInArea(sheet, region, old_name, match_case),
                      [&how](excel::XlRange& cell) { return RepointedFormula(cell, how); });
}
