// The cube's queries: cell queries under a context, expressions, the filter query that finds the
// suppressible rows and columns, and the answer to one worksheet query formula.
#include <algorithm>
#include <vector>

#include "common/zvds_wrappers.h"
#include "nodes/cube/bes_stream.h"
#include "nodes/cube/query_context.h"
#include "nodes/cube/zvds_cube.h"
#include "nodes/sheet/sheet_manager.h"
#include "win/wait_cursor.h"

namespace {

void MarkNotObtained(CResult* result) {
  result->status = CELL_ERROR;
  result->value = 0.0;
}

}  // namespace

std::uint16_t ZVDSCube::SetCurrentQueryContext(const std::uint32_t* ids) {
  if (!ids) return kStatusFailure;
  return zvdsSetQueryContext(connection_, ids);
}

std::uint16_t ZVDSCube::SubmitQuery(const std::uint32_t* ids, ZVDS_RESULT* result) {
  return zvdsQuery(connection_, ids, result);
}

std::uint16_t ZVDSCube::FlushQueries() { return zvdsFlushQueries(connection_); }

std::uint16_t ZVDSCube::Query(const std::uint32_t* context,
                              const std::vector<const std::uint32_t*>& cells, double* values) {
  if (zvdsSetQueryContext(connection_, context) != ZVDS_OK) return kStatusFailure;
  std::vector<ZVDS_RESULT> records(cells.size());
  for (std::size_t i = 0; i < cells.size(); ++i) zvdsQuery(connection_, cells[i], &records[i]);
  zvdsFlushQueries(connection_);
  for (std::size_t i = 0; i < cells.size(); ++i) CResult::ConvertResult(records[i], &values[i]);
  return kStatusOk;
}

std::uint16_t ZVDSCube::XQuery(const std::uint32_t* context, const std::uint8_t* expressions,
                               std::uint32_t count, ZVDS_RESULT* results) {
  // The data server's work areas, sized as it documents them.
  std::vector<std::uint8_t> work(std::size_t{count} * 4), work2(count);
  const std::uint16_t status = zvdsXQuery(connection_, context, expressions, count, 0, results,
                                          work.data(), work2.data(), 0);
  if (status != ZVDS_OK) GetZVDSErrorMsg();
  return status;
}

std::uint16_t ZVDSCube::QueryEx(const std::uint32_t* context, const std::uint8_t* expression,
                                std::uint32_t options, std::uint32_t* extra, ZVDS_QX* answer,
                                bool report) {
  win::WaitCursor wait;
  const std::uint16_t status =
      zvdsQueryEx(connection_, context, expression, options, extra, answer);
  if (status != ZVDS_OK && report) GetZVDSErrorMsg();
  return status;
}

std::uint16_t ZVDSCube::FilterQuery(const std::uint32_t* context, const ZVDS_AXIS_SPEC& columns,
                                    const ZVDS_AXIS_SPEC& rows, ZVDS_FQ* answer) {
  BESStream parameters(kFilterBlockType, kFilterBlockVersion);
  parameters.WriteUserMark(ZVDS_FQ_MARK_ZEROS);
  parameters.WriteFlag(GetSuppressZeros());
  parameters.WriteUserMark(ZVDS_FQ_MARK_MISSING);
  parameters.WriteFlag(GetSuppressMissing());
  parameters.WriteUserMark(ZVDS_FQ_MARK_DIVIDE_BY_ZERO);
  parameters.WriteFlag(GetSuppressDivByZero());
  parameters.WriteUserMark(ZVDS_FQ_MARK_OVERFLOW);
  parameters.WriteFlag(GetSuppressOverflow());
  parameters.Close();
  const std::uint16_t status = zvdsFilterQuery(connection_, 0, 0, parameters.GetData(), context,
                                               0, 0, &rows, &columns, answer);
  if (status != ZVDS_OK) GetZVDSErrorMsg();
  return status;
}

std::uint16_t ZVDSCube::FilterDataQuery(const std::vector<std::uint32_t>& rows,
                                        const std::vector<std::uint32_t>& columns,
                                        ZVDS_RESULT* results) {
  BESStream parameters(kFilterBlockType, kFilterBlockVersion);
  parameters.Close();
  const std::uint16_t status =
      zvdsFilterDataQuery(connection_, parameters.GetData(), static_cast<std::uint32_t>(rows.size()),
                          rows.data(), static_cast<std::uint32_t>(columns.size()),
                          columns.data(), results);
  if (status != ZVDS_OK) GetZVDSErrorMsg();
  return status;
}

std::uint16_t ZVDSCube::ZVQ(const std::string& context, const std::string& measure,
                            const std::string& currency, CResult* result) {
  const std::string in_effect = currency.empty() ? GetCurrencyCode(default_currency_id_) : currency;
  // An abbreviation stands for the context its XCode was made for: in this session or in the
  // session whose XCode map the workbook brought back. One that names nothing asks the sheets
  // with an empty context.
  const std::string expanded = ExpandedContext(context).value_or(std::string());

  std::int16_t sheet_status = kStatusFailure;
  for (const auto& sheet : sheets_) {
    sheet_status = sheet->ZVQ(expanded, measure, in_effect, result);
    if (sheet_status != 0) continue;
    // A crosstab shows the cells under a label of a category the cube file lost as n/a; a formula
    // of that key names what the cube lacks and shows an error, as a typed one does. A number is
    // a cell of categories the cube has: no lookup is made for it.
    if (open_ && result->status != CELL_VALUE && WrongZVQArgument(context, measure, currency)) {
      MarkNotObtained(result);
      return kStatusFailure;
    }
    return kStatusOk;
  }

  const std::string key = context + measure + in_effect;
  if (const auto cached = ad_hoc_results_.find(key); cached != ad_hoc_results_.end()) {
    *result = cached->second;
    return kStatusOk;
  }
  if (!open_) return static_cast<std::uint16_t>(sheet_status);

  // A formula naming what the cube lacks is no cell of it: the data server would answer another
  // cell's number (it reads a category list up to its first 0, and takes an unknown currency as
  // the measure's own).
  if (WrongZVQArgument(context, measure, currency)) {
    MarkNotObtained(result);
    return kStatusFailure;
  }
  const std::uint16_t status = AddAdHocQuery(expanded, measure, in_effect, result, key);
  if (status != kStatusOk) MarkNotObtained(result);
  return status;
}

std::optional<ZVQ_ARGS> ZVDSCube::WrongZVQArgument(const std::string& context,
                                                   const std::string& measure,
                                                   const std::string& currency) {
  // A code the map holds for a category's or dimension's code abbreviates no context: its key
  // holds no item.
  const std::optional<std::string> expanded = ExpandedContext(context);
  // A context holds one category a dimension: the data server would take the first alone.
  if (!expanded || !NamesOnlyCategories(*expanded) || NamesADimensionTwice(*expanded))
    return ZVQ_CONTEXT;
  // Every item holds a "!": a key without one has no item at all.
  if (measure.find('!') == std::string::npos || !NamesOnlyCategories(measure)) return ZVQ_LABEL_KEY;
  if (!currency.empty() && !FindCurrency(currency)) return ZVQ_CURRENCY;
  return std::nullopt;
}

std::optional<std::string> ZVDSCube::ExpandedContext(const std::string& context) const {
  if (!context.starts_with('&')) return context;
  const std::string* key = KeyOfXCode(std::string_view(context).substr(1));
  if (!key) return std::nullopt;
  return *key;
}

std::uint16_t ZVDSCube::AddAdHocQuery(const std::string& context, const std::string& measure,
                                      const std::string& currency, CResult* result,
                                      const std::string& key) {
  CQueryContext query_context(context, this);
  if (!query_context.GetQueryContext()) return kStatusFailure;
  std::uint16_t status = zvdsSetQueryContext(connection_, query_context.GetQueryContext());
  if (status != ZVDS_OK) return status;

  // The currency goes to the measure the cell shows: the cell's own category of the measures
  // dimension, else the context's, a folder or the root standing for the first measure below it.
  std::vector<std::uint32_t> measure_ids;
  DecodeQuery(measure, measure_ids);
  std::uint32_t measure_id = 0;
  for (auto id = measure_ids.begin(); measure_id == 0 && id != measure_ids.end(); ++id)
    measure_id = *id ? MeasureShownBy(GetCategoryNodeFromID(*id)) : 0;
  if (measure_id == 0) measure_id = query_context.GetMeasureShown(this);

  std::uint32_t noted_currency = 0;
  status = GetDisplayCurrency(measure_id, noted_currency);
  if (status != ZVDS_OK) return status;
  status = SetDisplayCurrency(measure_id, GetCurrencyID(currency));
  if (status == ZVDS_OK) {
    ZVDS_RESULT record{};
    status = zvdsQuery(connection_, measure_ids.data(), &record);
    if (status == ZVDS_OK) status = zvdsFlushQueries(connection_);
    if (status == ZVDS_OK) {
      *result = CResult(record, -1, -1);
      ad_hoc_results_.insert_or_assign(key, CResult(record, -1, -1));
    }
  }
  const std::uint16_t restored = SetDisplayCurrency(measure_id, noted_currency);
  return status != ZVDS_OK ? status : restored;
}

std::uint16_t ZVDSCube::ZVQLabel(const std::string& dimension_code,
                                 const std::string& category_code, std::string& label) {
  std::uint32_t id = 0;
  if (const std::uint16_t status = GetCatID(dimension_code, category_code, id)) return status;
  return GetCategoryText(connection_, id, ZVDS_TEXT_LABEL, label);
}
