// Cell values: the query context, queued queries, cell expressions and cell formats.
#include "zvds/api_support.h"
#include "zvds/cell_requests.h"
#include "zvds/cell_selection.h"
#include "zvds/zvds.h"

using namespace zvds;

namespace {

// Reads a category list of the call; ZVDS_OK or the recorded failure.
std::uint16_t ReadList(std::uint16_t connection, const CubeModel& model, const std::uint32_t* ids,
                       std::vector<std::uint32_t>& categories) {
  std::string explanation;
  if (const auto status = ReadCategoryList(model, ids, categories, explanation))
    return Fail(connection, status, explanation);
  return ZVDS_OK;
}

// Runs a batch; ZVDS_OK or the recorded failure.
std::uint16_t RunBatch(std::uint16_t connection, CellBatch& batch) {
  std::string explanation;
  if (const auto status = batch.Run(explanation)) return Fail(connection, status, explanation);
  return ZVDS_OK;
}

}  // namespace

// Replaces the whole context for later zvdsQuery calls; zvdsXQuery and zvdsGetCellFormatID take a
// context of their own. The list is read into a local first, so a bad one leaves the old context
// in force.
std::uint16_t zvdsSetQueryContext(std::uint16_t connection, const std::uint32_t* category_ids) try {
  Connection* open = nullptr;
  if (const auto status = BeginCall(connection, open)) return status;
  if (!category_ids)
    return Fail(connection, ZVDS_E_INVALID_ARGUMENT, "No query context was given.");
  std::vector<std::uint32_t> context;
  if (const auto status = ReadList(connection, *open->model, category_ids, context)) return status;
  open->query_context = std::move(context);
  return ZVDS_OK;
} catch (...) {
  return CaughtAtBoundary(connection);
}

// Only queues the cell. The record is filled by zvdsFlushQueries, so the caller must keep it alive
// until then and must not read it before.
std::uint16_t zvdsQuery(std::uint16_t connection, const std::uint32_t* category_ids,
                        ZVDS_RESULT* result) try {
  Connection* open = nullptr;
  if (const auto status = BeginCall(connection, open)) return status;
  if (!category_ids || !result)
    return Fail(connection, ZVDS_E_INVALID_ARGUMENT, "A query needs a category list and a record.");
  std::vector<std::uint32_t> categories;
  if (const auto status = ReadList(connection, *open->model, category_ids, categories))
    return status;
  // Equality is enough because the queue grows by one record per call and this test runs before
  // each addition.
  if (open->queued_results.size() == kMaxCellsPerCall)
    return Fail(connection, ZVDS_E_TOO_MANY_CELLS,
                "More than " + std::to_string(kMaxCellsPerCall) + " queries wait for a flush.");
  // The batch is made by the first query after a flush, and zvdsFlushQueries takes a null batch to
  // mean that nothing waits.
  if (!open->queued) open->queued = std::make_unique<CellBatch>(*open->model);
  // The batch and queued_results must grow in step: the flush writes result i of the batch to
  // record i of the queue.
  CellAdder(*open->queued, *open->model, open->query_context, open->display_currencies)
      .Add(categories);
  open->queued_results.push_back(result);
  return ZVDS_OK;
} catch (...) {
  return CaughtAtBoundary(connection);
}

std::uint16_t zvdsFlushQueries(std::uint16_t connection) try {
  Connection* open = nullptr;
  if (const auto status = BeginCall(connection, open)) return status;
  if (!open->queued) return ZVDS_OK;
  // The queue is taken off the connection before it runs, so a failed run drops it as well: its
  // records stay unwritten and the next zvdsQuery starts a new batch.
  const std::unique_ptr<CellBatch> batch = std::move(open->queued);
  const std::vector<ZVDS_RESULT*> results = std::move(open->queued_results);
  // A vector that has been moved from is valid but its content is unspecified, so it is emptied
  // explicitly.
  open->queued_results.clear();
  if (const auto status = RunBatch(connection, *batch)) return status;
  for (std::size_t i = 0; i < results.size(); ++i) *results[i] = batch->Result(i);
  return ZVDS_OK;
} catch (...) {
  return CaughtAtBoundary(connection);
}

// Answers its cells at once, using neither the queue nor the context set by zvdsSetQueryContext.
// The two unnamed byte pointers are ignored, and with a count of 0 the expressions and records may
// be null.
std::uint16_t zvdsXQuery(std::uint16_t connection, const std::uint32_t* context,
                         const std::uint8_t* expressions, std::uint32_t count,
                         std::uint32_t reserved1, ZVDS_RESULT* results, std::uint8_t*,
                         std::uint8_t*, std::uint32_t reserved2) try {
  Connection* open = nullptr;
  if (const auto status = BeginCall(connection, open)) return status;
  if ((count && (!expressions || !results)) || reserved1 || reserved2)
    return Fail(connection, ZVDS_E_INVALID_ARGUMENT,
                "An extended query needs its expressions, its records and zero reserved "
                "arguments.");
  if (count > kMaxCellsPerCall)
    return Fail(connection, ZVDS_E_TOO_MANY_CELLS,
                "More than " + std::to_string(kMaxCellsPerCall) + " cells were asked at once.");
  const CubeModel& model = *open->model;
  std::vector<std::uint32_t> context_categories;
  if (const auto status = ReadList(connection, model, context, context_categories)) return status;
  // Where each expression begins, checked in order, and where the last ends.
  std::vector<std::size_t> starts(1, 0);
  // Holds one offset more than there are expressions, the last being the end of the data.
  // Expressions of 7, 7 and 12 bytes give 0, 7, 14 and 26.
  starts.reserve(count + 1);
  std::string explanation;
  for (std::uint32_t i = 0; i < count; ++i) {
    std::size_t used = 0;
    // The call states no total length, so each expression is measured under the bound for the
    // largest number of terms. All are measured before a cell is added, so a malformed one fails
    // the call before any computing. The message counts from 1.
    if (const auto status = MeasureCellExpression(expressions + starts.back(),
                                                  kMaxExpressionTerms * 5 + 2, used, explanation))
      return Fail(connection, status, "Expression " + std::to_string(i + 1) + ": " + explanation);
    starts.push_back(starts.back() + used);
  }
  CellBatch batch(model);
  std::vector<std::uint32_t> cell_of;
  AddExpressionCells(batch, model, context_categories, open->display_currencies, expressions,
                     starts, cell_of);
  if (const auto status = RunBatch(connection, batch)) return status;
  // cell_of leads from each expression to its place in the batch, so the records come out in the
  // order of the expressions.
  WriteRecords(batch, cell_of, results);
  return ZVDS_OK;
} catch (...) {
  return CaughtAtBoundary(connection);
}

// Finds the format from the categories alone; no cell is computed, so the format is answered
// whatever the value would be.
std::uint16_t zvdsGetCellFormatID(std::uint16_t connection, const std::uint32_t* context,
                                  const std::uint32_t* category_ids, std::uint32_t* format_id) try {
  Connection* open = nullptr;
  if (const auto status = BeginCall(connection, open)) return status;
  if (!format_id)
    return Fail(connection, ZVDS_E_INVALID_ARGUMENT, "No place for the format ID was given.");
  const CubeModel& model = *open->model;
  std::vector<std::uint32_t> context_categories;
  std::vector<std::uint32_t> categories;
  if (const auto status = ReadList(connection, model, context, context_categories)) return status;
  if (const auto status = ReadList(connection, model, category_ids, categories)) return status;
  // The context goes in first and the cell's own categories over it, and the measure is then read
  // from the combined selection.
  Selection selection(model);
  selection.Overlay(context_categories);
  selection.Overlay(categories);
  // The measure is an index into model.measures. kNone must not be used as one, so a selection
  // without a measure is answered with format ID 0.
  const std::uint32_t measure = selection.Measure();
  *format_id = measure == kNone ? 0 : model.measures[measure].record.cell_format_id;
  return ZVDS_OK;
} catch (...) {
  return CaughtAtBoundary(connection);
}
