// Requests for what the user does on a report worksheet: drilling a cell, deleting a level or a
// category, dragging ids, changing the sheet's filter context, reading the context for the add-in,
// filling a popup of the filter bar, and answering the worksheet functions ZVQuery and
// ZVQueryLabel and the explanation of a query.
#include <cstdlib>

#include "common/cell_result.h"
#include "common/cell_text.h"
#include "common/zvq_args.h"
#include "nodes/cube/query_context.h"
#include "nodes/cube/zvds_category.h"
#include "nodes/sheet/sheet_manager.h"
#include "ole/ole_exception.h"
#include "server/automation/query_formula_check.h"
#include "server/automation/server_module.h"
#include "server/automation/xl_server.h"
#include "server/automation/xl_server_dialogs.h"
#include "server/excel/filter_bar.h"
#include "server/excel/workbook_cube.h"
#include "win/modal.h"
#include "win/wait_cursor.h"

using namespace ole;

namespace {

// The status a cached "!" text stands for: `status` for "!" alone, else the number after it.
std::int32_t CachedStatus(const std::string& cached, std::int32_t status) {
  return cached.size() > 1 ? std::atoi(cached.c_str() + 1) : status;
}

// The array a by-reference argument of type VT_BYREF | VT_ARRAY | `element` points at; raises
// `code` with `text` for any other argument.
SafeArray& ArrayArgument(const Variant& argument, VARTYPE element, std::uint16_t code,
                         const char* text) {
  SafeArray* array = argument.Target<SafeArray>();
  if (!array || array->ElementType() != element) throw DispatchException(code, text);
  return *array;
}

void RequireOneDimension(const SafeArray& array, std::uint16_t code, const char* text) {
  if (array.GetDim() != 1) throw DispatchException(code, text);
}

std::int32_t ContextFlags(ZVDSCategory& category, ZVDSCube* cube) {
  std::int32_t flags = 1;
  if (category.CountChildren() > 0) flags += 2;
  if (category.GetNumParents() > 1) flags += 4;
  if (category.IsNonRollup()) flags += 8;
  if (category.GetParent() == cube) flags += 16;
  return flags;
}

}  // namespace

std::int32_t XLServer::ZVDrill(const BStr&, const DispatchPtr& worksheet, std::int32_t row,
                               std::int32_t column) {
  const DispatchPtr self(this);
  const DispatchPtr workbook = GetSheetWorkbook(worksheet.Get());
  if (!workbook) return 0;
  const CubeRef cube = Hold(FindCubeBySheet(worksheet.Get(), workbook.Get()));
  if (!cube) return 3;
  if (!cube->IsOpen()) {
    RefreshSheet(BStr(cube->GetTitle()), worksheet);
    if (!cube->IsOpen()) return 0;
  }
  // A leaf that is not drilled down, or a cell outside the crosstab, would drill nothing: said,
  // so that the add-in can tell why the worksheet stays as it was.
  CSheetManager* sheet = cube->FindSheet(worksheet.Get());
  if (sheet && !sheet->CanDrillDown(row, column, cube.get())) return kStatusNoChildNodes;
  const std::int16_t status = cube->Drill(worksheet.Get(), row, column);
  SetDirty(*cube);
  return status;
}

std::int32_t XLServer::DeleteLevel(const BStr& cube_name, const DispatchPtr& worksheet,
                                   std::int32_t row, std::int32_t column) {
  const DispatchPtr workbook = GetSheetWorkbook(worksheet.Get());
  CWorkbookCube* cube = workbook ? FindCube(cube_name.Text(), workbook.Get()) : nullptr;
  return cube ? cube->DeleteLevel(worksheet.Get(), row, column) : 3;
}

std::int32_t XLServer::DeleteCategory(const BStr& cube_name, const DispatchPtr& worksheet,
                                      std::int32_t row, std::int32_t column) {
  const DispatchPtr workbook = GetSheetWorkbook(worksheet.Get());
  CWorkbookCube* cube = workbook ? FindCube(cube_name.Text(), workbook.Get()) : nullptr;
  return cube ? cube->DeleteCategory(worksheet.Get(), row, column) : 3;
}

std::int32_t XLServer::SetQueryContext(std::int32_t sheet_handle, std::int32_t node_handle) {
  auto [cube, sheet] = SheetFromHandle(sheet_handle);
  ZVDSCategory* node = NodeFromHandle(node_handle);
  // A category of another cube has no place in this sheet's context.
  if (node->GetRootNode() != cube) {
    throw DispatchException(3, "Invalid node ID (pointer).");
  }
  SetDirty(*cube);
  sheet->SetInQueryContext(node, cube);
  sheet->UpDate(cube, nullptr, false);
  if (IsFilterBarAlive()) {
    CFilterLine(*sheet, sheet_handle).UpdateFilterLine(filter_bar_.Get(), node_handle);
  }
  return 0;
}

void XLServer::SetEncodedQueryContext(const BStr& cube_name, const DispatchPtr& worksheet,
                                      const BStr& context) {
  const DispatchPtr self(this);
  bool found = false;
  for (const CubeRef& cube : std::vector<CubeRef>(cubes_)) {
    if (cube->GetTitle() != cube_name.Text()) continue;
    if (CSheetManager* sheet = cube->FindSheet(worksheet.Get())) {
      sheet->GetPointerToQueryContext()->Set(context.Text(), cube.get());
      found = true;
    }
  }
  if (!found) win::AfxMessageBox(ServerString(IDS_NOT_ZVXL_WORKSHEET), win::MB_OK);
}

std::int32_t XLServer::GetContextInfo(std::int32_t sheet_handle, const Variant& ids,
                                      const Variant& titles, const Variant& flags) {
  auto [cube, sheet] = SheetFromHandle(sheet_handle);
  SafeArray& id_array = ArrayArgument(
      ids, VT_I4, 1001, "Type Mismatch in Parameter. Pass the CatIDs long array by reference.");
  SafeArray& title_array =
      ArrayArgument(titles, VT_BSTR, 1002,
                    "Type Mismatch in Parameter. Pass the Titles string array by reference.");
  SafeArray& flag_array = ArrayArgument(
      flags, VT_I4, 1003, "Type Mismatch in Parameter. Pass the Flags long array by reference.");
  RequireOneDimension(id_array, 1004,
                      "Type Mismatch in Parameter. Pass a one-dimensional CatIDs array");
  RequireOneDimension(title_array, 1005,
                      "Type Mismatch in Parameter. Pass a one-dimensional Titles array");
  RequireOneDimension(flag_array, 1006,
                      "Type Mismatch in Parameter. Pass a one-dimensional Flags array");

  const std::vector<ZVDSCategory*>& categories = sheet->GetPointerToQueryContext()->GetCategories();
  const SafeArray::Bound bound{0, static_cast<std::uint32_t>(categories.size())};
  for (SafeArray* array : {&id_array, &title_array, &flag_array}) {
    if (FAILED(array->Redim(bound))) throw OleException(E_OUTOFMEMORY);
  }
  for (std::int32_t i = 0; i < static_cast<std::int32_t>(categories.size()); ++i) {
    ZVDSCategory& category = *categories[static_cast<std::size_t>(i)];
    id_array.Put(i, Variant(category.GetNodeID()));
    title_array.Put(i, Variant(category.GetTitle()));
    flag_array.Put(i, Variant(ContextFlags(category, cube)));
  }
  return 0;
}

void XLServer::LoadPopup(std::int32_t sheet_handle, const DispatchPtr& popup) {
  CSheetManager* sheet = SheetFromHandle(sheet_handle).second;
  if (CFilterLine(*sheet, sheet_handle).LoadFilterLinePopup(popup.Get()) != 0) {
    throw DispatchException(3, "Could not load Filter Line popup.");
  }
}

std::int32_t XLServer::BeginDrag(const Variant& ids) {
  Variant copy;
  if (FAILED(ids.CopyInd(copy))) copy.Clear();
  dragged_ids_ = std::move(copy);
  return 0;
}

std::int32_t XLServer::EndDrag(std::int32_t, std::int32_t, std::int32_t, std::int32_t) {
  // Nothing lets a drop happen yet (the can-drop flag stays clear): the kept ids are discarded.
  win::WaitCursor wait;
  can_drop_ = false;
  dragged_ids_.Clear();
  return 0;
}

std::int32_t XLServer::ZVQ(const BStr& cube_name, const BStr& context, const BStr& measure,
                           const DispatchPtr& workbook, const BStr& cached, double& value,
                           const BStr& currency) {
  CWorkbookCube* cube = FindCube(cube_name.Text(), workbook.Get());
  // A cube the workbook does not know answers nothing: its cached text would show a number that
  // no cube stands behind.
  if (!cube) {
    value = 0.0;
    return CELL_ERROR;
  }
  if (cube->IsOpen()) {
    CResult result;
    if (cube->ZVQ(context.Text(), measure.Text(), currency.Text(), &result) != 0) {
      value = 0.0;
      return CELL_ERROR;
    }
    value = result.value;
    return result.status;
  }
  // A closed cube is never opened for a formula: the formula's own copy of its last value, when
  // it is one the server wrote.
  CResult result;
  if (!DecodeCellResult(cached.Text(), result)) {
    value = 0.0;
    return CELL_ERROR;
  }
  if (result.status == CELL_VALUE) value = result.value;
  return result.status;
}

std::int32_t XLServer::ZVQLabel(const BStr& cube_name, const BStr& dimension, const BStr& category,
                                const DispatchPtr& workbook, const BStr& cached, BStr& label) {
  CWorkbookCube* cube = FindCube(cube_name.Text(), workbook.Get());
  std::string text;
  std::int32_t status = cube ? cube->ZVQLabel(dimension.Text(), category.Text(), text) : 3;
  if (status != 0) {
    if (!cached.Text().starts_with('!')) {
      text = cached.Text();
      status = 0;
    } else {
      status = CachedStatus(cached.Text(), status);
    }
  }
  if (status == 0) label = BStr(text);
  return status;
}

void XLServer::ZVError(std::int32_t status, BStr& text) { text = BStr(::ZVError(status)); }

std::int32_t XLServer::Explain(const BStr& cube_name, const DispatchPtr& workbook,
                               const BStr& formula) {
  const DispatchPtr self(this);
  if (!formula.Text().starts_with("=ZVQuery(")) return 3;
  // Read by the arguments' own grammar: an empty or doubled-quote text moves no other argument.
  std::vector<std::string> args;
  ParseZVQ(formula.Text(), args, true);
  const CubeRef cube = Hold(FindCube(cube_name.Text(), workbook.Get()));
  // What the cell shows an error for is told, naming the argument, and not explained.
  std::string wrong = UnreadableQueryFormulaMessage(formula.Text());
  if (wrong.empty()) wrong = WrongQueryArgumentMessage(args, cube.get());
  if (!wrong.empty()) {
    ShowError(wrong);
    return 3;
  }
  std::string filter, cell;
  if (cube->IsOpen()) {
    cube->DecodeQuery(cube->ExpandedContext(args[ZVQ_CONTEXT]).value_or(std::string()), filter);
    cube->DecodeQuery(args[ZVQ_LABEL_KEY], cell);
  }
  RunExplainDialog(filter, cell, args[ZVQ_CURRENCY], cube.get());
  return 0;
}
