// Reads a cube file into a CubeModel, checking every rule of the format, so that the calls can
// trust the model. A foreign, packed, truncated or corrupt file gives a status and an explanation.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <functional>
#include <string>

#include "win/home.h"
#include "zvds/cube_model.h"
#include "zvds/worker_pool.h"

namespace zvds {

class Database;
class FactImageWriter;

// The cube file format this engine writes (PRAGMA user_version; it reads 1 as well) and its mark
// (PRAGMA application_id, "ZVDC"). Version 2 added the categories' denied marks.
inline constexpr std::uint32_t kCubeFormatVersion = 2;
inline constexpr std::uint32_t kCubeApplicationId = 0x5A564443;

// Limits of a cube the engine loads; a file past them answers ZVDS_E_CUBE_TOO_LARGE.
inline constexpr std::size_t kMaxCubeFileBytes = std::size_t{2} << 30;
inline constexpr std::size_t kMaxDimensions = 128;
inline constexpr std::size_t kMaxLevels = 64;
inline constexpr std::size_t kMaxCategories = 4'000'000;
inline constexpr std::size_t kMaxTextBytes = 4096;
inline constexpr std::size_t kMaxFactRows = 50'000'000;
inline constexpr std::size_t kMaxCalculationDepth = 16;

// Whether the fact rows are read, or only the fact table's columns checked (a cube whose facts
// live in a cluster table).
enum class FactRows { kRead, kSkip };

// The explanation of a load that Ctrl-C stopped (win/interrupt.h), which answers
// ZVDS_E_CANCELLED: its facts are read no further, and its model is dropped.
inline constexpr const char* kLoadInterrupted = "The cube's load was interrupted.";

// How LoadCubeFile comes by the facts.
struct FactLoading {
  FactRows rows = FactRows::kRead;
  WorkerPool* workers = nullptr;  // reads the fact table by ranges on several connections
  // Told how many of the fact rows planned are read; never two calls at once.
  std::function<void(std::uint64_t read, std::uint64_t planned)> progress;
  // Called once everything but the facts is loaded, with the connection the cube is read on:
  // answers true when it filled `model.facts` itself (from a column image), so that the fact
  // table is not read.
  std::function<bool(CubeModel& model, Database& db)> from_image;
  // Writes the column image while the fact table is read; the model's ordinals then lie only in
  // the image until its Finish.
  FactImageWriter* image = nullptr;
};

// The status and explanation of a statement SQLite could not step on `db`: a file it could not open
// or read (it opens the "-wal" and "-shm" files beside a cube at the first read) is no damaged
// cube, and the system's reason is told.
std::uint16_t StepFailure(sqlite3* db, std::string& explanation);

// The value in the column of the row a statement stands on, as a refusal shows it so that a person
// can find it: its kind and, for text and numbers, the value itself ("text (\"101\")").
std::string StoredValueText(sqlite3_stmt* stmt, int column);
// What a refusal adds when the text in the column of the row a statement stands on is where a
// number belongs, and why the sqlite3 shell's .import leaves such text: an empty text is an
// empty field of a CSV file, which becomes NULL where the column may hold nothing; any other is
// a number kept as text by a column declared without a numeric type.
std::string TextWhereNumberBelongs(sqlite3_stmt* stmt, int column, bool may_be_null);

// `path` is in the file system's encoding (UTF-8). Answers ZVDS_OK with the model filled, or a
// status with the explanation (UTF-8); the file is never written.
std::uint16_t LoadCubeFile(const std::string& path, CubeModel& model, std::string& explanation,
                           const FactLoading& facts = {});

// Opens the cube file `path` for a load, without following a link in its own name and without
// waiting on a FIFO put in its place. ZVDS_OK, or a status with the explanation.
std::uint16_t HoldCubeFile(const std::string& path, win::UniqueFd& file, std::string& explanation);

// As LoadCubeFile, for the file `HoldCubeFile` opened at `path`: every connection of the load
// reads that file, whatever `path` names meanwhile (a cube rebuilt and renamed into place).
std::uint16_t LoadHeldCubeFile(const std::string& path, int file, CubeModel& model,
                               std::string& explanation, const FactLoading& facts = {});

// The same for the bytes of a cube file held in memory (a sub-cube before it is written).
std::uint16_t LoadCubeBytes(const std::string& bytes, CubeModel& model, std::string& explanation);

}  // namespace zvds
