#include "server/automation/query_formula_check.h"

#include <algorithm>
#include <optional>

#include "common/cell_text.h"
#include "common/zvq_args.h"
#include "server/automation/server_module.h"
#include "server/excel/workbook_cube.h"
#include "win/ascii_case.h"

namespace {

// ZVQuery(GetWB(), cube, context, measure, cached value, currency)
constexpr std::size_t kQueryArgCount = 6;

// The spreadsheet reads "getwb ( )" as the same call.
bool IsWorkbookCall(std::string text) {
  std::erase_if(text, [](char c) { return c == ' ' || c == '\t'; });
  return win::SameName(text, "GetWB()");
}

SERVER_STRING_ID MessageFor(ZVQ_ARGS argument) {
  switch (argument) {
    case ZVQ_CONTEXT: return IDS_ZVQ_UNKNOWN_CONTEXT;
    case ZVQ_LABEL_KEY: return IDS_ZVQ_UNKNOWN_MEASURE;
    default: return IDS_ZVQ_UNKNOWN_CURRENCY;
  }
}

}  // namespace

std::string WrongQueryArgumentMessage(const std::vector<std::string>& args, CWorkbookCube* cube) {
  if (args.size() != kQueryArgCount)
    return FormatServerString(IDS_ZVQ_ARGUMENT_COUNT, {std::to_string(args.size())});
  if (!IsWorkbookCall(args[ZVQ_WORKBOOK]))
    return FormatServerString(IDS_ZVQ_WRONG_WORKBOOK, {args[ZVQ_WORKBOOK]});
  if (!cube) return FormatServerString(IDS_ZVQ_UNKNOWN_CUBE, {args[ZVQ_CUBE]});
  if (!cube->IsOpen()) {
    CResult cached;
    if (DecodeCellResult(args[ZVQ_CACHED_VALUE], cached)) return {};
    return FormatServerString(IDS_ZVQ_WRONG_CACHED_VALUE, {args[ZVQ_CACHED_VALUE]});
  }
  const std::optional<ZVQ_ARGS> wrong =
      cube->WrongZVQArgument(args[ZVQ_CONTEXT], args[ZVQ_LABEL_KEY], args[ZVQ_CURRENCY]);
  if (!wrong) return {};
  // Codes that each name a category, two of them of one dimension, are told as such: "names no
  // context" would send the user looking for a code that is wrong.
  const std::optional<std::string> context = cube->ExpandedContext(args[ZVQ_CONTEXT]);
  if (*wrong == ZVQ_CONTEXT && context && cube->NamesOnlyCategories(*context))
    return FormatServerString(IDS_ZVQ_DIMENSION_TWICE, {args[ZVQ_CONTEXT]});
  return FormatServerString(MessageFor(*wrong), {args[*wrong]});
}

std::string UnreadableQueryFormulaMessage(std::string_view formula) {
  std::string text(formula);
  const std::size_t open = text.find('(');
  if (open == std::string::npos) return ServerString(IDS_ZVQ_UNREADABLE);
  // At the end of the text when no ")" matches the call's "(", a quoted text left open included.
  return *SkipEmbeddedFunctionCall(text.data() + open) == ')' ? std::string()
                                                              : ServerString(IDS_ZVQ_UNREADABLE);
}
