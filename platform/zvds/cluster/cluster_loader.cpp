/*
 * Moves the facts of a cube file into tables on a cluster, replacing those of an earlier load.
 * LoadCubeIntoCluster settles the server, the cube and the column names first, so a refusal there
 * leaves the cluster untouched. The loader then defines the tables on each address and sends the
 * rows in batches as RowBinary, which carries no column names: the column list and the row writer
 * must therefore keep the same order and widths. A failure part way stops the load and undoes
 * nothing.
 */
#include "zvds/cluster/cluster_loader.h"

#include <algorithm>
#include <bit>
#include <filesystem>

#include "win/code_page.h"
#include "zvds/cluster/cluster_facts.h"
#include "zvds/cube_loader.h"
#include "zvds/remote_servers.h"
#include "zvds/zvds.h"

namespace zvds {
namespace {

// Each statement of the load may take this long on top of the server's own limit.
constexpr long kDefinitionTimeoutMs = 30'000;

// Keeps references to the model and the server, so both must outlive it; LoadCubeIntoCluster holds
// them as locals declared earlier.
class Loader {
public:
  Loader(const CubeModel& model, const ClusterServer& server, std::string table)
      : model_(model), server_(server), table_(std::move(table)) {}

  std::uint16_t DefineTables(std::string& explanation) const;
  std::uint16_t CopyRows(std::size_t batch_rows, const LoadProgress& progress,
                         std::string& explanation) const;

private:
  // The two names are quoted separately, so a dot inside a table name stays part of that name.
  std::string Qualified(const std::string& table) const {
    return QuoteClusterName(server_.database) + "." + QuoteClusterName(table);
  }
  std::string Columns() const;
  std::string UnitsRows() const;
  void AppendRow(std::size_t row, std::string& bytes) const;
  // Returns the status as well as filling the explanation, so that a caller can fail in one
  // statement.
  std::uint16_t Failed(const std::string& what, const std::string& error,
                       std::string& explanation) const {
    explanation = what + " of table " + table_ + " failed: " + error + ".";
    return ZVDS_E_WRITE_FAILED;
  }

  const CubeModel& model_;
  const ClusterServer& server_;
  std::string table_;
};

// Shifting writes the lowest byte first whatever the host's byte order: a 32-bit 258 becomes the
// bytes 2, 1, 0, 0. The bit_cast keeps a double's bits unchanged and compiles only for types of 4
// or 8 bytes.
template <typename T>
void Append(std::string& bytes, T value) {
  const auto bits =
      std::bit_cast<std::conditional_t<sizeof(T) == 8, std::uint64_t, std::uint32_t>>(value);
  for (std::size_t i = 0; i < sizeof(T); ++i) bytes += static_cast<char>(bits >> (8 * i));
}

// The order here (row number, dimensions, measures) is the one AppendRow writes; change both
// together.
std::string Loader::Columns() const {
  std::string columns = QuoteClusterName(kFactRowColumn) + " UInt64";
  // The measures dimension gets no column, because each stored measure has a column of its own.
  for (std::uint32_t d = 0; d < model_.dimensions.size(); ++d)
    if (d != model_.measures_dimension)
      columns += ", " + QuoteClusterName(win::Windows1252ToUtf8(model_.dimensions[d].fact_column)) +
                 " UInt32";
  for (const FactColumn& column : model_.facts.columns) {
    const Measure& measure = model_.measures[column.measure];
    columns += ", " + QuoteClusterName(win::Windows1252ToUtf8(measure.fact_column)) + " " +
               ClusterValueType(measure.record.value_kind);
  }
  return columns;
}

// The rows of the table of units: each measure of doubles held as integers over 10^decimals.
std::string Loader::UnitsRows() const {
  // Two such measures give "(17, 2), (23, 0)", and none gives an empty text. The ID is the
  // measure's category ID, which ClusterFacts::ReadUnits looks up in the model again.
  std::string rows;
  for (const FactColumn& column : model_.facts.columns) {
    const auto decimals = model_.UnitsInMemory(column);
    if (!decimals) continue;
    const std::uint32_t id = model_.categories[model_.measures[column.measure].category].id;
    rows += (rows.empty() ? "(" : ", (") + std::to_string(id) + ", " + std::to_string(*decimals) +
            ")";
  }
  return rows;
}

// Every address gets all the tables, so that any of them can answer the data server.
std::uint16_t Loader::DefineTables(std::string& explanation) const {
  const std::string local = table_ + "_local";
  const std::string units = Qualified(ClusterUnitsTableOf(table_));
  // The order matters: the database comes before its tables, each drop before its create, and the
  // local table before the Distributed one, which takes its columns from it. The sharding key is
  // the row number divided by the run length, so rows 0 to 32767 share key 0 and row 32768 starts
  // key 1.
  std::vector<std::string> statements{
      "CREATE DATABASE IF NOT EXISTS " + QuoteClusterName(server_.database),
      "DROP TABLE IF EXISTS " + Qualified(table_), "DROP TABLE IF EXISTS " + Qualified(local),
      "DROP TABLE IF EXISTS " + units,
      "CREATE TABLE " + units + " (zvds_measure UInt32, zvds_decimals UInt8) ENGINE = TinyLog",
      "CREATE TABLE " + Qualified(local) + " (" + Columns() + ") ENGINE = MergeTree ORDER BY " +
          QuoteClusterName(kFactRowColumn),
      "CREATE TABLE " + Qualified(table_) + " AS " + Qualified(local) + " ENGINE = Distributed(" +
          QuoteClusterText(server_.cluster) + ", " + QuoteClusterText(server_.database) + ", " +
          QuoteClusterText(local) + ", intDiv(" + QuoteClusterName(kFactRowColumn) + ", " +
          std::to_string(kClusterRunRows) + "))"};
  // Without such measures the table stays empty but exists, which ReadUnits takes as no units.
  if (const std::string rows = UnitsRows(); !rows.empty())
    statements.push_back("INSERT INTO " + units + " VALUES " + rows);
  for (const std::string& url : server_.urls) {
    // A client of one address, since one given all of them would stop at the first node that
    // answers. It names no database, as the first statement may still have to create it.
    const ClusterClient node({url}, server_.account, "");
    std::string body;
    std::string error;
    for (const std::string& sql : statements)
      if (!node.Run(sql, {}, kDefinitionTimeoutMs, body, error))
        return Failed("Defining the cluster tables", error, explanation);
  }
  return ZVDS_OK;
}

// A row takes 8 bytes for its number, 4 per dimension and 1 to 9 per measure: with two dimensions
// and one 32-bit measure, 21 bytes, or 17 if the value is null.
void Loader::AppendRow(std::size_t row, std::string& bytes) const {
  Append(bytes, std::uint64_t{row});
  for (std::uint32_t d = 0; d < model_.dimensions.size(); ++d) {
    if (d == model_.measures_dimension) continue;
    const Dimension& dimension = model_.dimensions[d];
    // The coordinate is a position among the dimension's leaves, which leads to a category index
    // and from there to the stored ID.
    Append(bytes, model_.categories[dimension.leaves[model_.facts.coordinates[d][row]]].id);
  }
  for (const FactColumn& column : model_.facts.columns) {
    const bool present = column.Present(row);
    bytes += static_cast<char>(present ? 0 : 1);  // the null mark
    // A null is its mark alone; value bytes after it would shift all that follows.
    if (!present) continue;
    // The width written must match ClusterValueType. A measure listed in the units table is still
    // sent as a double, which SumQuery scales and rounds back to its integer.
    const std::uint16_t kind = model_.measures[column.measure].record.value_kind;
    if (kind == ZVDS_VALUE_DOUBLE)
      Append(bytes, column.Real(row));
    else if (kind == ZVDS_VALUE_INT64)
      Append(bytes, column.integers[row]);
    else
      Append(bytes, column.integers32[row]);
  }
}

std::uint16_t Loader::CopyRows(std::size_t batch_rows, const LoadProgress& progress,
                               std::string& explanation) const {
  const std::size_t rows = model_.facts.rows;
  const std::string head = "INSERT INTO " + Qualified(table_) + " FORMAT RowBinary\n";
  // Rows reach their shards before the statement ends, so a finished load is complete.
  const std::vector<std::pair<std::string, std::string>> settings{{"insert_distributed_sync", "1"}};
  std::string body;
  std::string error;
  // With 2,500,000 rows and batches of 1,000,000, the last batch starts at 2,000,000 and holds
  // 500,000. A cube without rows sends nothing and reports no progress.
  for (std::size_t first = 0; first < rows; first += batch_rows) {
    std::string bytes = head;
    for (std::size_t row = first; row < std::min(rows, first + batch_rows); ++row)
      AppendRow(row, bytes);
    // One answering node is enough here, because the Distributed table passes the rows on to their
    // shards.
    if (!server_.client->Run(bytes, settings, server_.timeout_ms + kDefinitionTimeoutMs, body,
                             error))
      return Failed("Copying the fact rows", error, explanation);
    if (progress) progress(std::min(rows, first + batch_rows), rows);
  }
  return ZVDS_OK;
}

}  // namespace

std::uint16_t LoadCubeIntoCluster(const std::string& cube_path, const std::string& server,
                                  std::size_t batch_rows, const LoadProgress& progress,
                                  std::string& explanation) {
  ClusterServer cluster;
  if (const auto status = FindClusterServer(server, cluster, explanation)) return status;
  if (cluster.cluster.empty()) {
    explanation = "Server \"" + win::Windows1252ToUtf8(server) +
                  "\" names no Cluster= for the Distributed table.";
    return ZVDS_E_UNKNOWN_SERVER;
  }
  CubeModel model;
  if (const auto status = LoadCubeFile(cube_path, model, explanation)) return status;
  // A fact column of this name would appear twice in the table's definition.
  const bool clash =
      std::any_of(model.dimensions.begin(), model.dimensions.end(),
                  [](const Dimension& d) { return d.fact_column == kFactRowColumn; }) ||
      std::any_of(model.measures.begin(), model.measures.end(),
                  [](const Measure& m) { return m.fact_column == kFactRowColumn; });
  if (clash) {
    explanation = std::string("The fact column ") + kFactRowColumn + " is the cluster's own.";
    return ZVDS_E_INVALID_ARGUMENT;
  }
  const Loader loader(model, cluster,
                      ClusterTableOf(std::filesystem::path(cube_path).filename().string()));
  if (const auto status = loader.DefineTables(explanation)) return status;
  // A batch size of 0 is raised to 1, as the copying loop would otherwise never advance.
  return loader.CopyRows(std::max<std::size_t>(batch_rows, 1), progress, explanation);
}

}  // namespace zvds
