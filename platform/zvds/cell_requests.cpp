/*
 * Turns category lists and encoded cell expressions from callers into cells of a batch, and the
 * batch's answers into result records. An expression is measured first, then its IDs become model
 * indexes, which a CellAdder lays over the query context before it hands the cell and its currency
 * conversion to the batch. AddExpressionCells and WriteRecords are joined by `cell_of`, which
 * keeps one entry per expression in the caller's order and holds kNone where the record is to be
 * MissingCell(). The batch must have been run between the two.
 */
#include "zvds/cell_requests.h"

#include <algorithm>
#include <memory>

#include "zvds/engine.h"
#include "zvds/zvds.h"

namespace zvds {
namespace {

// A term is this byte and a four-byte ID, lowest byte first, so it takes five bytes.
constexpr std::uint8_t kTupleMember = 28;
constexpr std::uint8_t kCellValue = 27;
constexpr std::uint8_t kEnd = 1;

// Cells are built and answered by the threads in ranges of at least this many.
constexpr std::size_t kRangeCells = 512;

// The index is the distance from the start of model.categories, so FindCategory has to return a
// pointer into that vector. For an unknown ID `index` is left as the caller set it.
std::uint16_t CategoryIndex(const CubeModel& model, std::uint32_t id, std::uint32_t& index,
                            std::string& explanation) {
  const Category* category = model.FindCategory(id);
  if (!category) {
    explanation = "The cube has no category " + std::to_string(id) + ".";
    return ZVDS_E_NOT_FOUND;
  }
  index = static_cast<std::uint32_t>(category - model.categories.data());
  return ZVDS_OK;
}

}  // namespace

std::uint16_t ReadCategoryList(const CubeModel& model, const std::uint32_t* ids,
                               std::vector<std::uint32_t>& categories, std::string& explanation) {
  categories.clear();
  if (!ids) return ZVDS_OK;
  for (std::size_t i = 0; ids[i] != 0; ++i) {
    // Tested only after ids[i] proved nonzero, so a list of exactly kMaxListIds IDs passes when
    // its closing 0 follows.
    if (i == kMaxListIds) {
      explanation = "A category list holds more than " + std::to_string(kMaxListIds) +
                    " IDs or lacks its closing 0.";
      return ZVDS_E_INVALID_ARGUMENT;
    }
    std::uint32_t index = 0;
    if (const auto status = CategoryIndex(model, ids[i], index, explanation)) return status;
    categories.push_back(index);
  }
  return ZVDS_OK;
}

std::uint16_t MeasureCellExpression(const std::uint8_t* bytes, std::size_t limit, std::size_t& used,
                                    std::string& explanation) {
  std::size_t pos = 0;
  std::size_t terms = 0;
  while (pos < limit && bytes[pos] == kTupleMember) {
    // A term cut short leaves `pos` on its 28, which the test for the closing pair then rejects.
    if (pos + 5 > limit) break;
    if (terms == kMaxExpressionTerms) {
      explanation = "A cell expression names more than " +
                    std::to_string(kMaxExpressionTerms) + " categories.";
      return ZVDS_E_BAD_EXPRESSION;
    }
    ++terms;
    pos += 5;
  }
  // The length is tested first, so neither byte is read past `limit`. Bytes after the closing pair
  // are not looked at; `used` tells the caller where they start.
  if (pos + 2 > limit || bytes[pos] != kCellValue || bytes[pos + 1] != kEnd) {
    explanation = "A cell expression must be \"28 ID\" terms closed by \"27 1\"; byte " +
                  std::to_string(pos) + " breaks the form or the expression is cut short.";
    return ZVDS_E_BAD_EXPRESSION;
  }
  used = pos + 2;
  return ZVDS_OK;
}

std::uint16_t ReadCellExpression(const CubeModel& model, const std::uint8_t* bytes,
                                 std::size_t limit, std::size_t& used,
                                 std::vector<std::uint32_t>& categories, std::string& explanation) {
  categories.clear();
  if (const auto status = MeasureCellExpression(bytes, limit, used, explanation)) return status;
  std::uint16_t unknown = ZVDS_OK;
  // Two terms give used = 5 + 5 + 2 = 12: the loop reads at 0 and 5 and stops at 10. A bare
  // closing pair gives used = 2 and no categories, which is the context's own cell.
  for (std::size_t pos = 0; pos + 2 < used; pos += 5) {
    std::uint32_t id = 0;
    // The bytes 2, 1, 0, 0 give 2 + 1 * 256 = 258.
    for (int i = 0; i < 4; ++i) id |= std::uint32_t{bytes[pos + 1 + i]} << (8 * i);
    std::uint32_t index = 0;
    // An unknown ID does not end the loop, and index 0 is pushed in its place. The list may
    // therefore be used only when ZVDS_OK is returned.
    if (const auto status = CategoryIndex(model, id, index, explanation)) unknown = status;
    categories.push_back(index);
  }
  return unknown;
}

ZVDS_RESULT MissingCell() {
  ZVDS_RESULT cell{};
  cell.status = ZVDS_CELL_MISSING;
  cell.kind = ZVDS_VALUE_DOUBLE;
  return cell;
}

// The batch, model and currencies are kept by reference and must outlive the adder; `context` is
// needed only during construction.
CellAdder::CellAdder(CellBatch& batch, const CubeModel& model,
                     const std::vector<std::uint32_t>& context,
                     const DisplayCurrencies& currencies)
    : batch_(batch), model_(model), currencies_(currencies), context_(model), cell_(model) {
  context_.Overlay(context);
}

void CellAdder::Add(const std::vector<std::uint32_t>& categories) {
  // Overlay replaces only the dimensions that are named, so without this reset the previous cell's
  // categories would stay in the others.
  cell_.Assign(context_);
  cell_.Overlay(categories);
  const std::uint32_t measure = cell_.Measure();
  if (measure == kNone) return batch_.Add(cell_, Conversion{});
  // Cells share few measures: each one's conversion is worked out once.
  auto [conversion, added] = conversions_.try_emplace(measure);
  // try_emplace leaves an existing entry alone, so `added` is true only for a measure this adder
  // has not met.
  if (added) conversion->second = CurrencyConversion(model_, currencies_, measure);
  batch_.Add(cell_, conversion->second);
}

void AddExpressionCells(CellBatch& batch, const CubeModel& model,
                        const std::vector<std::uint32_t>& context,
                        const DisplayCurrencies& currencies, const std::uint8_t* expressions,
                        const std::vector<std::size_t>& starts,
                        std::vector<std::uint32_t>& cell_of) {
  // `starts` holds one entry more than there are expressions and must not be empty, or the
  // subtraction would wrap around.
  const std::size_t count = starts.size() - 1;
  // Set before the threads start, so an expression skipped below keeps kNone.
  cell_of.assign(count, kNone);
  // The first range is built into the batch itself, each other into a part of its own that the
  // batch then takes in order, so that every cell and slot is numbered as if added one by one.
  struct Part {
    std::unique_ptr<CellBatch> cells;
    std::size_t begin = 0, end = 0;  // its expressions
  };
  WorkerPool& workers = Engine::Get().Workers();
  // Takes the same count and range size as RunByRanges below, because `r` indexes this vector.
  std::vector<Part> parts(workers.RangesOf(count, kRangeCells));
  batch.Reserve(count);  // the vectors grew by copying a 100 000-cell call's several times
  workers.RunByRanges(count, kRangeCells, [&](std::size_t r, std::size_t begin, std::size_t end) {
    if (r != 0) {
      parts[r] = {std::make_unique<CellBatch>(model), begin, end};
      parts[r].cells->Reserve(end - begin);
    }
    CellBatch& into = r == 0 ? batch : *parts[r].cells;
    // Each range has an adder of its own, since the selection and the conversions it reuses are
    // changed by Add and may not be shared between threads.
    CellAdder cells(into, model, context, currencies);
    std::vector<std::uint32_t> categories;
    std::string explanation;
    for (std::size_t i = begin; i < end; ++i) {
      std::size_t used = 0;
      if (ReadCellExpression(model, expressions + starts[i], starts[i + 1] - starts[i], used,
                             categories, explanation) != ZVDS_OK)
        continue;  // a category the cube does not have: answered missing
      // Read before Add, when the size is the position the new cell will get. In a part this
      // counts from the part's own start and is shifted further down.
      cell_of[i] = static_cast<std::uint32_t>(into.size());
      cells.Add(categories);
    }
  });
  // The parts' slots are numbered in order; their cells are copied in, and their memory given
  // back, on the threads.
  std::vector<CellBatch::Taken> taken(parts.size());
  // Kept on one thread and in range order, because the order of these calls decides the numbering.
  // The first range has no part and is passed over.
  for (std::size_t r = 0; r < parts.size(); ++r)
    if (parts[r].cells) taken[r] = batch.TakeSlots(*parts[r].cells);
  // Each run touches only its own part and that part's stretch of `cell_of`. With taken[r].first =
  // 600, the part's cell 3 becomes cell 603, while kNone must stay as it is.
  workers.Run(parts.size(), [&](std::size_t r) {
    if (!parts[r].cells) return;
    batch.Place(*parts[r].cells, taken[r]);
    for (std::size_t i = parts[r].begin; i < parts[r].end; ++i)
      if (cell_of[i] != kNone) cell_of[i] += static_cast<std::uint32_t>(taken[r].first);
    parts[r].cells.reset();
  });
}

void WriteRecords(const CellBatch& batch, const std::vector<std::uint32_t>& cell_of,
                  ZVDS_RESULT* results) {
  // `results` needs room for cell_of.size() records. Record i depends on entry i alone, so the
  // ranges can be written in any order.
  Engine::Get().Workers().RunByRanges(
      cell_of.size(), kRangeCells, [&](std::size_t, std::size_t begin, std::size_t end) {
    CellBatch::Answers answers(batch);
    for (std::size_t i = begin; i < end; ++i)
      results[i] = cell_of[i] == kNone ? MissingCell() : answers.Of(cell_of[i]);
  });
}

}  // namespace zvds
