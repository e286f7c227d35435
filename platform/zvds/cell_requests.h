// What the value calls receive from their callers, read with every bound checked: category ID
// lists and cell expressions. And how one request becomes a cell of a batch.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "zvds/cell_batch.h"
#include "zvds/cell_selection.h"
#include "zvds/cube_model.h"
#include "zvds/currencies.h"

namespace zvds {

// The longest zero-terminated category list read, and the most terms of one cell expression.
inline constexpr std::size_t kMaxListIds = 4096;
inline constexpr std::size_t kMaxExpressionTerms = 256;

// Reads a zero-terminated list of category IDs (null reads as empty) into model indexes.
std::uint16_t ReadCategoryList(const CubeModel& model, const std::uint32_t* ids,
                               std::vector<std::uint32_t>& categories, std::string& explanation);

// Checks the form of one cell expression ("28 ID" per category, then "27 1") in `bytes`, of
// which at most `limit` may be read; `used` receives its length.
std::uint16_t MeasureCellExpression(const std::uint8_t* bytes, std::size_t limit, std::size_t& used,
                                    std::string& explanation);

// Reads one cell expression ("28 ID" per category, then "27 1") from `bytes`, of which at most
// `limit` may be read; `used` receives its length. An ID the cube does not have gives
// ZVDS_E_NOT_FOUND with `used` set all the same: such a cell (a label that outlived its category)
// is answered missing by the callers, never failing the cells around it.
std::uint16_t ReadCellExpression(const CubeModel& model, const std::uint8_t* bytes,
                                 std::size_t limit, std::size_t& used,
                                 std::vector<std::uint32_t>& categories,
                                 std::string& explanation);

// The record of a cell that names a category the cube does not have.
ZVDS_RESULT MissingCell();

// Adds the cells of cell expressions laid over `context` to `batch`, in their order; `starts`
// holds where each expression begins in `expressions` and where the last ends, each checked by
// MeasureCellExpression. `cell_of` receives each expression's cell, kNone for one that names a
// category the cube does not have. Many cells are built on the data server's threads.
void AddExpressionCells(CellBatch& batch, const CubeModel& model,
                        const std::vector<std::uint32_t>& context,
                        const DisplayCurrencies& currencies, const std::uint8_t* expressions,
                        const std::vector<std::size_t>& starts,
                        std::vector<std::uint32_t>& cell_of);

// The record of each cell of a run batch that `cell_of` names, MissingCell() for kNone, into
// `results`; many on the data server's threads.
void WriteRecords(const CellBatch& batch, const std::vector<std::uint32_t>& cell_of,
                  ZVDS_RESULT* results);

// Adds cells laid over one context to a batch, in the display currencies. The context is laid
// once, and each cell's selection starts as a copy of it into the same memory.
class CellAdder {
public:
  CellAdder(CellBatch& batch, const CubeModel& model, const std::vector<std::uint32_t>& context,
            const DisplayCurrencies& currencies);

  // Adds the cell of `categories` laid over the context.
  void Add(const std::vector<std::uint32_t>& categories);

private:
  CellBatch& batch_;
  const CubeModel& model_;
  const DisplayCurrencies& currencies_;
  std::unordered_map<std::uint32_t, Conversion> conversions_;  // by measure
  Selection context_;
  Selection cell_;
};

}  // namespace zvds
