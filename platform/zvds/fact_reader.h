// Reads a cube file's fact table into the model's columns, checking every value. The columns are
// allocated whole before any row is read; the table is read by ranges of its row IDs, each range
// on a connection of its own, by the worker pool's threads. The rows keep the table's order
// whatever the number of threads, so the answers do not depend on it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "zvds/cube_loader.h"
#include "zvds/cube_model.h"
#include "zvds/fact_image.h"
#include "zvds/sqlite_db.h"
#include "zvds/worker_pool.h"

namespace zvds {

struct FactTableSource {
  Database* db = nullptr;  // the connection the rest of the cube was read on
  // kSkip: the columns are checked and set up without rows (facts that live elsewhere).
  FactRows rows = FactRows::kRead;
  // Another read-only connection to the same file, for one more thread; unset for a cube held in
  // memory, which is read on `db` alone.
  std::function<bool(Database&, std::string&)> connect;
  WorkerPool* workers = nullptr;  // unset: the calling thread reads every range
  // Told after each range how many of the rows planned are read; never two calls at once.
  std::function<void(std::uint64_t read, std::uint64_t planned)> progress;
  // Takes each dimension's leaf ordinals as soon as their rows' places are known.
  FactImageWriter* image = nullptr;
};

// Fills `model.facts` (its dimensions, leaves and measures loaded). Answers ZVDS_OK, or a status
// with the explanation of the first broken rule in the table's order.
std::uint16_t ReadFactTable(const FactTableSource& source, CubeModel& model,
                            std::string& explanation);

// Whether the fact table on `db` may hold `rows` rows, as a column image of it claims: at most
// the span of its row IDs (two lookups), and exactly as many when that span is small enough to
// count them in a moment or the table has no row IDs.
bool FactTableMayHold(Database& db, std::uint64_t rows);

}  // namespace zvds
