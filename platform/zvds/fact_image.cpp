#include "zvds/fact_image.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <new>
#include <type_traits>
#include <vector>

#include "win/home.h"
#include "win/interrupt.h"
#include "zvds/crc32.h"
#include "zvds/cube_loader.h"
#include "zvds/faults.h"

namespace zvds {
namespace {

namespace fs = std::filesystem;

static_assert(std::endian::native == std::endian::little, "images are written little-endian");

constexpr char kMagic[8] = {'Z', 'V', 'D', 'S', 'F', 'A', 'C', 'T'};
constexpr std::uint32_t kImageFormat = 5;
constexpr std::size_t kFixedHeader = 128;
constexpr std::size_t kColumnEntry = 32;
constexpr std::size_t kMaxPath = 4096;
constexpr std::uint32_t kPieceBytes = 4u << 20;
constexpr std::size_t kDataAlignment = 4096;
constexpr std::size_t kColumnAlignment = 64;
constexpr std::size_t kChecksumAt = 80;
constexpr std::size_t kRoomAt = 84;
constexpr std::size_t kStartAt = 92;
constexpr std::size_t kCounterAt = 100;
// Where a SQLite database keeps its file change counter.
constexpr std::uint64_t kChangeCounterAt = 24;
// Every row of a table takes at least its 2-byte cell pointer in the cube file: the most rows the
// fact table may hold, whatever the span of its row IDs, while they are not counted yet.
constexpr std::uint64_t kLeastRowBytes = 2;
// The cache folder's images take at most this many MiB together unless ZVDS_CACHE_MB says.
constexpr std::uint64_t kDefaultCacheMiB = 4096;

// The room an image's ordinal columns may keep beyond its rows: an eighth of them, which spares
// moving the columns of a table with a few gaps among its row IDs.
std::uint64_t MostRoom(std::uint64_t rows) { return rows + rows / 8; }

enum Role : std::uint8_t { kOrdinals = 1, kValues = 2, kPresence = 3 };

template <typename T>
void Put(std::vector<char>& out, std::size_t at, T value) {
  std::memcpy(out.data() + at, &value, sizeof value);
}
template <typename T>
T Get(const char* in, std::size_t at) {
  T value;
  std::memcpy(&value, in + at, sizeof value);
  return value;
}

// One column of the image as the cube's tables lay it out: the same for the writer and the reader.
struct ColumnSpec {
  Role role;
  std::uint8_t width;
  std::uint8_t kind;      // the measure's value kind for values, else 0
  std::uint8_t decimals;  // doubles held as integers over 10^decimals, else 0
  std::uint32_t index;    // dimension or measure index
  std::uint32_t leaves;   // ordinals: the dimension's leaf count
  std::uint64_t offset = 0;
  std::uint64_t bytes = 0;
  std::uint32_t first_piece = 0;
  std::uint32_t pieces = 0;
};

// The columns the cube's tables give, each measure's values at their kind's full width and with
// presence bytes: what an image may hold, less some presence bytes and doubles held narrower.
std::vector<ColumnSpec> TableLayout(const CubeModel& model) {
  std::vector<ColumnSpec> columns;
  for (std::uint32_t d = 0; d < model.dimensions.size(); ++d) {
    if (d == model.measures_dimension) continue;
    const auto leaves = static_cast<std::uint32_t>(model.dimensions[d].leaves.size());
    const OrdinalColumn sized(leaves ? leaves - 1 : 0);
    columns.push_back({kOrdinals, static_cast<std::uint8_t>(sized.width()), 0, 0, d, leaves});
  }
  for (std::uint32_t m = 0; m < model.measures.size(); ++m) {
    const ZVDS_MEASURE& record = model.measures[m].record;
    if (record.calculation != ZVDS_CALC_NONE) continue;
    const std::uint8_t width = record.value_kind == ZVDS_VALUE_INT32 ? 4 : 8;
    columns.push_back({kValues, width, static_cast<std::uint8_t>(record.value_kind), 0, m, 0});
    columns.push_back({kPresence, 1, 0, 0, m, 0});
  }
  return columns;
}

// The columns of the model's facts as they lie in memory.
std::vector<ColumnSpec> Layout(const CubeModel& model) {
  std::vector<ColumnSpec> columns;
  std::size_t value_column = 0;
  for (ColumnSpec column : TableLayout(model)) {
    if (column.role == kOrdinals) {
      columns.push_back(column);
      continue;
    }
    const FactColumn& fact = model.facts.columns[value_column];
    if (column.role == kPresence) {
      ++value_column;
      if (!fact.present.empty()) columns.push_back(column);
      continue;
    }
    if (column.kind == ZVDS_VALUE_DOUBLE && fact.doubles.empty()) {
      column.width = 4;
      column.decimals = fact.decimals;
    }
    columns.push_back(column);
  }
  return columns;
}

// An entry of the image's column table against the column the cube's tables give there.
bool Allowed(const ColumnSpec& entry, const ColumnSpec& table) {
  if (entry.role != table.role || entry.kind != table.kind || entry.index != table.index)
    return false;
  if (entry.width == table.width) return entry.decimals == 0;
  return entry.kind == ZVDS_VALUE_DOUBLE && entry.width == 4 && entry.decimals <= kMaxDecimals;
}

// The image's column table, each entry allowed where it stands: every dimension's ordinals, then
// for each stored measure its values and, where a value is missing, its presence bytes.
bool ReadColumnTable(const char* table, std::uint32_t count, const CubeModel& model,
                     std::vector<ColumnSpec>& columns) {
  columns.clear();
  for (const ColumnSpec& expected : TableLayout(model)) {
    if (columns.size() == count) {
      if (expected.role == kPresence) continue;
      return false;
    }
    const char* entry = table + columns.size() * kColumnEntry;
    ColumnSpec column = expected;
    column.role = static_cast<Role>(entry[0]);
    column.width = static_cast<std::uint8_t>(entry[1]);
    column.kind = static_cast<std::uint8_t>(entry[2]);
    column.decimals = static_cast<std::uint8_t>(entry[3]);
    column.index = Get<std::uint32_t>(entry, 4);
    if (expected.role == kPresence && column.role != kPresence) continue;
    if (!Allowed(column, expected)) return false;
    columns.push_back(column);
  }
  return columns.size() == count;
}

std::uint64_t RoundUp(std::uint64_t bytes, std::uint64_t alignment) {
  return (bytes + alignment - 1) / alignment * alignment;
}

// Places the columns of `rows` rows from `start` on, each ordinal column with room for `room`
// rows (written while the fact table is read, before the rows are counted); answers the file's
// size, which ends with the last column's bytes.
std::uint64_t Place(std::vector<ColumnSpec>& columns, std::uint64_t rows, std::uint64_t room,
                    std::uint64_t start, std::uint32_t& pieces) {
  std::uint64_t at = start;
  std::uint64_t end = at;
  pieces = 0;
  for (ColumnSpec& column : columns) {
    column.offset = at;
    column.bytes = rows * column.width;
    column.first_piece = pieces;
    column.pieces = static_cast<std::uint32_t>((column.bytes + kPieceBytes - 1) / kPieceBytes);
    pieces += column.pieces;
    end = at + column.bytes;
    at = RoundUp(at + (column.role == kOrdinals ? room : rows) * column.width, kColumnAlignment);
  }
  return end;
}

// Where the last ordinal column ends in the file.
std::uint64_t OrdinalsEnd(const std::vector<ColumnSpec>& columns) {
  std::uint64_t end = 0;
  for (const ColumnSpec& column : columns)
    if (column.role == kOrdinals) end = std::max(end, column.offset + column.bytes);
  return end;
}

std::size_t HeaderBytes(std::size_t path, std::size_t columns, std::size_t pieces) {
  return kFixedHeader + (path + 7) / 8 * 8 + columns * kColumnEntry + pieces * 4;
}

// The first column's offset for ordinal columns with room for `room` rows: past the largest
// header the cube's tables allow (every measure's presence bytes and full widths).
std::uint64_t StartFor(const CubeModel& model, std::size_t path, std::uint64_t room) {
  std::vector<ColumnSpec> widest = TableLayout(model);
  std::uint32_t pieces = 0;
  Place(widest, room, room, 0, pieces);
  return RoundUp(HeaderBytes(path, widest.size(), pieces), kDataAlignment);
}

// The ordinal columns alone, each with room for `room` rows, from `start` on; `end` is where the
// last one's room ends.
std::vector<ColumnSpec> PlacedOrdinals(const CubeModel& model, std::uint64_t room,
                                       std::uint64_t start, std::uint64_t& end) {
  std::vector<ColumnSpec> ordinals;
  for (const ColumnSpec& column : TableLayout(model))
    if (column.role == kOrdinals) ordinals.push_back(column);
  std::uint32_t pieces = 0;
  end = Place(ordinals, room, room, start, pieces);
  return ordinals;
}

// A piece of a column: which, and where its bytes lie.
struct Piece {
  std::size_t column;
  std::uint64_t offset;  // in the file
  std::uint64_t bytes;
};

std::vector<Piece> Pieces(const std::vector<ColumnSpec>& columns) {
  std::vector<Piece> pieces;
  for (std::size_t c = 0; c < columns.size(); ++c)
    for (std::uint64_t done = 0; done < columns[c].bytes; done += kPieceBytes)
      pieces.push_back({c, columns[c].offset + done,
                        std::min<std::uint64_t>(kPieceBytes, columns[c].bytes - done)});
  return pieces;
}

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// A folder of the user's own, created 0700 when missing, that no one else may write to.
bool UsableFolder(const std::string& folder) {
  for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
    if (::mkdir(folder.substr(0, slash).c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) break;
  }
  struct stat info {};
  return ::lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
         info.st_uid == ::geteuid() && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// 64-bit FNV-1a of the path, which names the image file.
std::uint64_t PathHash(const std::string& path) {
  std::uint64_t hash = 0xcbf29ce484222325ull;
  for (unsigned char c : path) hash = (hash ^ c) * 0x100000001b3ull;
  return hash;
}

struct Mapping {
  const char* data = nullptr;
  std::size_t size = 0;
  ~Mapping() {
    if (data) ::munmap(const_cast<char*>(data), size);
  }
};

// Moves all `count` bytes at `offset` through `transfer` (pread or pwrite), which may move fewer
// at a time or be interrupted.
template <typename Byte, typename Transfer>
bool TransferAt(Transfer transfer, int fd, Byte* bytes, std::uint64_t count, std::uint64_t offset) {
  while (count > 0) {
    const ssize_t moved =
        transfer(fd, bytes, std::min<std::uint64_t>(count, 1u << 30), static_cast<off_t>(offset));
    if (moved < 0 && errno == EINTR) continue;
    if (moved <= 0) return false;
    bytes += moved;
    count -= static_cast<std::uint64_t>(moved);
    offset += static_cast<std::uint64_t>(moved);
  }
  return true;
}

bool ReadAt(int fd, char* bytes, std::uint64_t count, std::uint64_t offset) {
  return TransferAt(::pread, fd, bytes, count, offset);
}

// Whether `count` bytes of a column hold values the scan may trust: ordinals below their
// dimension's leaf count, presence bytes 0 or 1, finite doubles.
bool SoundValues(const ColumnSpec& column, const char* bytes, std::uint64_t count) {
  count /= column.width;
  auto largest = [&](const auto* values) {
    std::uint32_t most = 0;
    for (std::uint64_t i = 0; i < count; ++i) most = std::max<std::uint32_t>(most, values[i]);
    return most;
  };
  if (column.role == kOrdinals) {
    const std::uint32_t most =
        column.width == 1   ? largest(reinterpret_cast<const std::uint8_t*>(bytes))
        : column.width == 2 ? largest(reinterpret_cast<const std::uint16_t*>(bytes))
                            : largest(reinterpret_cast<const std::uint32_t*>(bytes));
    return most < column.leaves;
  }
  if (column.role == kPresence) {
    std::uint8_t any = 0;
    for (std::uint64_t i = 0; i < count; ++i) any |= static_cast<std::uint8_t>(bytes[i]);
    return any <= 1;
  }
  if (column.kind == ZVDS_VALUE_DOUBLE && column.width == 8) {
    const auto* values = reinterpret_cast<const double*>(bytes);
    for (std::uint64_t i = 0; i < count; ++i)
      if (!std::isfinite(values[i])) return false;
  }
  return true;
}

// The CRC-32 of a piece as the file holds it; false when it cannot be read or holds values the
// scan may not trust. Read in small parts, not through the image's mapping: mapped pages count in
// the process's memory once touched, and most queries read only some of the columns.
bool ReadPiece(int file, const Piece& piece, const ColumnSpec& column, std::uint32_t& crc) {
  constexpr std::uint64_t kPart = 256 << 10;  // a multiple of every width
  std::vector<char> part(std::min(kPart, piece.bytes));
  crc = 0;
  for (std::uint64_t done = 0; done < piece.bytes; done += kPart) {
    const std::uint64_t count = std::min(kPart, piece.bytes - done);
    if (!ReadAt(file, part.data(), count, piece.offset + done) ||
        !SoundValues(column, part.data(), count))
      return false;
    crc = Crc32(part.data(), count, crc);
  }
  return true;
}

// Checks every piece's checksum and values.
bool CheckPieces(int file, const std::vector<ColumnSpec>& columns,
                 const std::vector<std::uint32_t>& checksums, WorkerPool& workers) {
  const std::vector<Piece> pieces = Pieces(columns);
  std::atomic<bool> sound{true};
  workers.Run(pieces.size(), [&](std::size_t p) {
    if (!sound) return;
    const Piece& piece = pieces[p];
    const ColumnSpec& column = columns[piece.column];
    std::uint32_t crc = 0;
    if (!ReadPiece(file, piece, column, crc) ||
        crc != checksums[column.first_piece + (piece.offset - column.offset) / kPieceBytes])
      sound = false;
  });
  return sound;
}

// The header's fields against the key, the model and the file's size; fills the columns' places
// and the piece checksums.
bool CheckHeader(const Mapping& image, const FactImageKey& key, const CubeModel& model,
                 std::vector<ColumnSpec>& columns, std::uint64_t& rows,
                 std::vector<std::uint32_t>& checksums) {
  const char* h = image.data;
  if (image.size < kFixedHeader || std::memcmp(h, kMagic, sizeof kMagic) != 0 ||
      Get<std::uint32_t>(h, 8) != kImageFormat)
    return false;
  const auto header_bytes = Get<std::uint32_t>(h, 12);
  const auto path_bytes = Get<std::uint32_t>(h, 68);
  const auto column_count = Get<std::uint32_t>(h, 64);
  const auto piece_count = Get<std::uint32_t>(h, 76);
  rows = Get<std::uint64_t>(h, 56);
  if (path_bytes > kMaxPath || column_count > TableLayout(model).size() || rows > kMaxFactRows ||
      Get<std::uint32_t>(h, 72) != kPieceBytes || header_bytes > image.size ||
      header_bytes != HeaderBytes(path_bytes, column_count, piece_count))
    return false;
  std::vector<char> copy(h, h + header_bytes);
  Put<std::uint32_t>(copy, kChecksumAt, 0);
  if (Crc32(copy.data(), copy.size()) != Get<std::uint32_t>(h, kChecksumAt)) return false;
  if (Get<std::uint64_t>(h, 16) != key.size || Get<std::int64_t>(h, 24) != key.modified_seconds ||
      Get<std::uint32_t>(h, 32) != key.modified_nanoseconds ||
      Get<std::uint32_t>(h, 36) != model.stamp || Get<std::uint64_t>(h, 40) != key.device ||
      Get<std::uint64_t>(h, 48) != key.inode ||
      Get<std::uint32_t>(h, kCounterAt) != key.change_counter ||
      std::string_view(h + kFixedHeader, path_bytes) != key.path)
    return false;
  const std::size_t table = kFixedHeader + (path_bytes + 7) / 8 * 8;
  const auto room = Get<std::uint64_t>(h, kRoomAt);
  const auto start = Get<std::uint64_t>(h, kStartAt);
  std::uint32_t pieces = 0;
  if (room < rows || room > MostRoom(rows) || start < header_bytes || start % kDataAlignment != 0 ||
      start > image.size || !ReadColumnTable(h + table, column_count, model, columns) ||
      Place(columns, rows, room, start, pieces) != image.size || pieces != piece_count)
    return false;
  for (std::size_t c = 0; c < columns.size(); ++c) {
    const char* entry = h + table + c * kColumnEntry;
    const ColumnSpec& column = columns[c];
    if (Get<std::uint64_t>(entry, 8) != column.offset ||
        Get<std::uint64_t>(entry, 16) != column.bytes ||
        Get<std::uint32_t>(entry, 24) != column.first_piece ||
        Get<std::uint32_t>(entry, 28) != column.pieces)
      return false;
  }
  const char* stored = h + table + columns.size() * kColumnEntry;
  checksums.resize(pieces);
  for (std::uint32_t p = 0; p < pieces; ++p) checksums[p] = Get<std::uint32_t>(stored, p * 4u);
  return true;
}

// Points the model's columns into the image: every one, or with `values` false only the ordinals
// (the measures' columns then stay the model's own).
void Borrow(const std::shared_ptr<const Mapping>& image, const std::vector<ColumnSpec>& columns,
            std::uint64_t rows, CubeModel& model, bool values = true) {
  Facts& facts = model.facts;
  facts.rows = rows;
  facts.coordinates.resize(model.dimensions.size());
  if (values) facts.columns.clear();
  for (std::size_t c = 0; c < columns.size(); ++c) {
    const ColumnSpec& column = columns[c];
    const char* bytes = image->data + column.offset;
    if (column.role != kOrdinals && !values) continue;
    if (column.role == kOrdinals) {
      OrdinalColumn& ordinals = facts.coordinates[column.index] =
          OrdinalColumn(column.leaves ? column.leaves - 1 : 0);
      ordinals.VisitArray([&](auto& values) {
        using Value = std::remove_cvref_t<decltype(values[0])>;
        values.Borrow(reinterpret_cast<const Value*>(bytes), rows);
      });
    } else if (column.role == kValues) {
      FactColumn& fact = facts.columns.emplace_back();
      fact.measure = column.index;
      fact.decimals = column.decimals;
      if (column.kind == ZVDS_VALUE_DOUBLE && column.width == 8)
        fact.doubles.Borrow(reinterpret_cast<const double*>(bytes), rows);
      else if (column.kind == ZVDS_VALUE_INT64)
        fact.integers.Borrow(reinterpret_cast<const std::int64_t*>(bytes), rows);
      else
        fact.integers32.Borrow(reinterpret_cast<const std::int32_t*>(bytes), rows);
    } else {
      facts.columns.back().present.Borrow(reinterpret_cast<const std::uint8_t*>(bytes), rows);
    }
  }
  facts.image = image;
}

// The bytes of one measure's column of the model, as the image holds them.
const void* ColumnBytes(const CubeModel& model, const ColumnSpec& column,
                        std::size_t value_column) {
  const FactColumn& fact = model.facts.columns[value_column];
  if (column.role == kPresence) return fact.present.data();
  if (column.kind == ZVDS_VALUE_DOUBLE && column.width == 8) return fact.doubles.data();
  if (column.kind == ZVDS_VALUE_INT64) return fact.integers.data();
  return fact.integers32.data();
}

bool WriteAt(int fd, const char* bytes, std::uint64_t count, std::uint64_t offset) {
  return TransferAt(::pwrite, fd, bytes, count, offset);
}

// Writes the measures' columns of the model into the image file, whose ordinals are written
// already, and notes each piece's checksum, piece by piece on the worker pool's threads. Written,
// not mapped: the file's pages then never count in the process's memory beside the columns.
bool WriteColumns(const CubeModel& model, const std::vector<ColumnSpec>& columns, int file,
                  std::vector<std::uint32_t>& checksums, WorkerPool& workers,
                  const FactImageProgress& progress) {
  const std::vector<Piece> pieces = Pieces(columns);
  std::vector<std::size_t> value_column(columns.size());
  for (std::size_t c = 0, values = 0; c < columns.size(); ++c) {
    if (columns[c].role == kValues) value_column[c] = values++;
    if (columns[c].role == kPresence) value_column[c] = values - 1;
  }
  std::atomic<bool> written{true};
  std::mutex progress_mutex;
  std::uint64_t done = 0, total = 0;
  for (const ColumnSpec& column : columns) total += column.bytes;
  workers.Run(pieces.size(), [&](std::size_t p) {
    // After Ctrl-C no piece more: the image is not kept, and the open stops.
    if (win::InterruptRequested()) {
      written = false;
      return;
    }
    const Piece& piece = pieces[p];
    const ColumnSpec& column = columns[piece.column];
    const std::uint64_t at = piece.offset - column.offset;
    if (column.role == kOrdinals) {
      if (!ReadPiece(file, piece, column, checksums[column.first_piece + at / kPieceBytes]))
        written = false;
    } else {
      const char* bytes =
          static_cast<const char*>(ColumnBytes(model, column, value_column[piece.column])) + at;
      checksums[column.first_piece + at / kPieceBytes] = Crc32(bytes, piece.bytes);
      if (!WriteAt(file, bytes, piece.bytes, piece.offset)) written = false;
    }
    if (!progress) return;
    const std::lock_guard lock(progress_mutex);
    progress(done += piece.bytes, total);
  });
  return written;
}

// The header: the fixed part, the path, the column table and the piece checksums.
std::vector<char> Header(const FactImageKey& key, std::uint32_t stamp, std::uint64_t rows,
                         std::uint64_t room, std::uint64_t start,
                         const std::vector<ColumnSpec>& columns,
                         const std::vector<std::uint32_t>& checksums, std::size_t header_bytes) {
  std::vector<char> header(header_bytes, '\0');
  std::memcpy(header.data(), kMagic, sizeof kMagic);
  Put<std::uint32_t>(header, 8, kImageFormat);
  Put<std::uint32_t>(header, 12, static_cast<std::uint32_t>(header_bytes));
  Put<std::uint64_t>(header, 16, key.size);
  Put<std::int64_t>(header, 24, key.modified_seconds);
  Put<std::uint32_t>(header, 32, key.modified_nanoseconds);
  Put<std::uint32_t>(header, 36, stamp);
  Put<std::uint64_t>(header, 40, key.device);
  Put<std::uint64_t>(header, 48, key.inode);
  Put<std::uint64_t>(header, 56, rows);
  Put<std::uint32_t>(header, 64, static_cast<std::uint32_t>(columns.size()));
  Put<std::uint32_t>(header, 68, static_cast<std::uint32_t>(key.path.size()));
  Put<std::uint32_t>(header, 72, kPieceBytes);
  Put<std::uint32_t>(header, 76, static_cast<std::uint32_t>(checksums.size()));
  Put<std::uint64_t>(header, kRoomAt, room);
  Put<std::uint64_t>(header, kStartAt, start);
  Put<std::uint32_t>(header, kCounterAt, key.change_counter);
  std::memcpy(header.data() + kFixedHeader, key.path.data(), key.path.size());
  const std::size_t table = kFixedHeader + (key.path.size() + 7) / 8 * 8;
  for (std::size_t c = 0; c < columns.size(); ++c) {
    const ColumnSpec& column = columns[c];
    const std::size_t entry = table + c * kColumnEntry;
    header[entry] = static_cast<char>(column.role);
    header[entry + 1] = static_cast<char>(column.width);
    header[entry + 2] = static_cast<char>(column.kind);
    header[entry + 3] = static_cast<char>(column.decimals);
    Put<std::uint32_t>(header, entry + 4, column.index);
    Put<std::uint64_t>(header, entry + 8, column.offset);
    Put<std::uint64_t>(header, entry + 16, column.bytes);
    Put<std::uint32_t>(header, entry + 24, column.first_piece);
    Put<std::uint32_t>(header, entry + 28, column.pieces);
  }
  const std::size_t stored = table + columns.size() * kColumnEntry;
  for (std::size_t p = 0; p < checksums.size(); ++p)
    Put<std::uint32_t>(header, stored + p * 4, checksums[p]);
  Put<std::uint32_t>(header, kChecksumAt, Crc32(header.data(), header.size()));
  return header;
}

// Whether `name` is an image's ("facts-", 16 hex digits, ".zvfi"), or with `temporary` one of
// its temporaries (the same and "." and six characters of mkstemp); gives the digits' hash.
bool ImageName(const std::string& name, bool temporary, std::uint64_t& hash) {
  constexpr std::size_t kImageName = 6 + 16 + 5;
  if (name.size() != kImageName + (temporary ? 7 : 0) || name.compare(0, 6, "facts-") != 0 ||
      name.compare(22, 5, ".zvfi") != 0 || (temporary && name[kImageName] != '.'))
    return false;
  hash = 0;
  for (std::size_t i = 6; i < 22; ++i) {
    const char c = name[i];
    const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    if (digit < 0) return false;
    hash = hash * 16 + static_cast<std::uint64_t>(digit);
  }
  return true;
}

// The cube file an image names in its header, when that path is the one its own name was made
// from; empty otherwise (another file, damaged, not ours).
std::string CubeOfImage(const std::string& image, std::uint64_t hash) {
  win::UniqueFd file(::open(image.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat info {};
  char header[kFixedHeader + kMaxPath];
  if (!file || ::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode) ||
      info.st_uid != ::geteuid())
    return "";
  const ssize_t got = ::pread(file.get(), header, sizeof header, 0);
  if (got < static_cast<ssize_t>(kFixedHeader) || std::memcmp(header, kMagic, sizeof kMagic) != 0)
    return "";
  const auto path_bytes = Get<std::uint32_t>(header, 68);
  if (path_bytes == 0 || path_bytes > kMaxPath ||
      kFixedHeader + path_bytes > static_cast<std::size_t>(got))
    return "";
  const std::string path(header + kFixedHeader, path_bytes);
  return PathHash(path) == hash ? path : "";
}

// Removes what an image's writer leaves when it is killed (temporaries older than a writer takes),
// and the images of cube files that no longer exist (as their own headers name them). Only
// regular files of the user's own in the cache folder are removed; a cube's path is only looked
// at, never opened.
void SweepCacheFolder(const fs::path& folder) {
  constexpr auto kTemporaryAge = std::chrono::hours(1);
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    std::uint64_t hash = 0;
    struct stat info {};
    if (::lstat(entry.path().c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
        info.st_uid != ::geteuid())
      continue;
    if (ImageName(name, true, hash)) {
      const auto modified = std::chrono::system_clock::from_time_t(info.st_mtim.tv_sec);
      if (std::chrono::system_clock::now() - modified > kTemporaryAge)
        ::unlink(entry.path().c_str());
    } else if (ImageName(name, false, hash)) {
      const std::string cube = CubeOfImage(entry.path(), hash);
      struct stat cube_info {};
      if (!cube.empty() && ::lstat(cube.c_str(), &cube_info) != 0 && errno == ENOENT)
        ::unlink(entry.path().c_str());
    }
  }
}

// The most bytes the cache folder's images may take together: ZVDS_CACHE_MB MiB when that holds
// a positive number, else the default.
std::uint64_t CacheLimit() {
  std::uint64_t mib = kDefaultCacheMiB;
  if (const char* setting = std::getenv("ZVDS_CACHE_MB")) {
    char* end = nullptr;
    const unsigned long long value = std::strtoull(setting, &end, 10);
    if (end != setting && *end == '\0' && value > 0) mib = std::min<std::uint64_t>(value, 1u << 30);
  }
  return mib << 20;
}

// Makes room in the cache folder for an image of `bytes` bytes named `own` (which replaces what
// lies there): removes the least recently used images (by modification time, which each use
// sets) until every image fits within the limit. False when the image does not fit; only regular
// files of the user's own are counted and removed.
bool MakeRoom(const fs::path& folder, std::uint64_t bytes, const fs::path& own) {
  struct Held {
    timespec used;
    std::uint64_t bytes;
    fs::path path;
  };
  std::vector<Held> images;
  std::uint64_t total = bytes;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
    std::uint64_t hash = 0;
    struct stat info {};
    if (entry.path().filename() == own || !ImageName(entry.path().filename(), false, hash) ||
        ::lstat(entry.path().c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
        info.st_uid != ::geteuid())
      continue;
    images.push_back({info.st_mtim, static_cast<std::uint64_t>(info.st_size), entry.path()});
    total += images.back().bytes;
  }
  std::sort(images.begin(), images.end(), [](const Held& a, const Held& b) {
    return a.used.tv_sec != b.used.tv_sec ? a.used.tv_sec < b.used.tv_sec
                                          : a.used.tv_nsec < b.used.tv_nsec;
  });
  const std::uint64_t limit = CacheLimit();
  for (const Held& image : images) {
    if (total <= limit) break;
    if (::unlink(image.path.c_str()) == 0) total -= image.bytes;
  }
  return total <= limit;
}

// Moves `bytes` bytes of the file from `from` to `to`, no further on: front to back, each part
// read before the part written over it.
bool MoveBack(int fd, std::uint64_t from, std::uint64_t to, std::uint64_t bytes) {
  std::vector<char> part(std::min<std::uint64_t>(bytes, 1u << 20));
  for (std::uint64_t done = 0; done < bytes && from != to; done += part.size()) {
    const std::uint64_t count = std::min<std::uint64_t>(part.size(), bytes - done);
    if (!ReadAt(fd, part.data(), count, from + done) || !WriteAt(fd, part.data(), count, to + done))
      return false;
  }
  return true;
}

// The "-wal" file by `stat` and the wal-index header from the "-shm" file, as SQLite finds them
// beside the cube file (following links, as it does); all zero while the "-wal" file holds
// nothing, when SQLite reads the cube file alone (and a first reader has just made both files).
// As for the change counter, the data server holds no SQLite connection to the cube at these
// moments, so closing the descriptor of the "-shm" file drops no lock of its own. False when
// either is there but cannot be read.
bool ReadWalKey(const std::string& path, WalKey& wal) {
  wal = {};
  struct stat info {};
  if (::stat((path + "-wal").c_str(), &info) != 0) return errno == ENOENT;
  if (!S_ISREG(info.st_mode)) return false;
  if (info.st_size == 0) return true;
  wal.size = static_cast<std::uint64_t>(info.st_size);
  wal.modified_seconds = info.st_mtim.tv_sec;
  wal.modified_nanoseconds = static_cast<std::uint32_t>(info.st_mtim.tv_nsec);
  wal.inode = info.st_ino;
  win::UniqueFd index(::open((path + "-shm").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (!index) return errno == ENOENT;
  return ::fstat(index.get(), &info) == 0 && S_ISREG(info.st_mode) &&
         ::pread(index.get(), wal.index.data(), wal.index.size(), 0) >= 0;
}

}  // namespace

bool FactImageKeyOf(const std::string& path, FactImageKey& key) {
  // The counter is read from the file whose identity is taken, never through a link.
  char* absolute = ::realpath(path.c_str(), nullptr);
  if (!absolute) return false;
  win::UniqueFd file(::open(absolute, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  std::free(absolute);
  return file && FactImageKeyOf(path, file.get(), key);
}

bool FactImageKeyOf(const std::string& path, int file, FactImageKey& key) {
  char* absolute = ::realpath(path.c_str(), nullptr);
  if (!absolute) return false;
  key.path = absolute;
  std::free(absolute);
  struct stat info {};
  if (::fstat(file, &info) != 0 || !S_ISREG(info.st_mode)) return false;
  key.size = static_cast<std::uint64_t>(info.st_size);
  key.modified_seconds = info.st_mtim.tv_sec;
  key.modified_nanoseconds = static_cast<std::uint32_t>(info.st_mtim.tv_nsec);
  key.device = info.st_dev;
  key.inode = info.st_ino;
  // SQLite raises its file change counter (big-endian) with every transaction that writes the
  // file, also when the writer keeps the file's size, time and inode. A file too short to hold
  // it is no cube, and its open fails on its own.
  unsigned char counter[4] = {};
  key.change_counter = 0;
  if (ReadAt(file, reinterpret_cast<char*>(counter), sizeof counter, kChangeCounterAt))
    key.change_counter = std::uint32_t{counter[0]} << 24 | std::uint32_t{counter[1]} << 16 |
                         std::uint32_t{counter[2]} << 8 | counter[3];
  return ReadWalKey(key.path, key.wal) && key.path.size() <= kMaxPath;
}

std::string FactCacheFolder() {
  std::string folder;
  if (!Environment("ZVXL_HOME").empty()) {
    folder = win::HomeFolder();
    if (folder.empty()) return "";
    folder += "/cache";
  } else if (const std::string cache = Environment("XDG_CACHE_HOME");
             !cache.empty() && cache.front() == '/') {
    folder = cache + "/zvxl";
  } else if (const std::string home = Environment("HOME"); !home.empty()) {
    folder = home + "/.cache/zvxl";
  } else {
    return "";
  }
  return UsableFolder(folder) ? folder : "";
}

std::string FactImagePath(const std::string& path) {
  const std::string folder = FactCacheFolder();
  if (folder.empty()) return "";
  char name[40];
  std::snprintf(name, sizeof name, "/facts-%016llx.zvfi",
                static_cast<unsigned long long>(PathHash(path)));
  return folder + name;
}

bool ReadFactImage(const FactImageKey& key, CubeModel& model, WorkerPool& workers) {
  const std::string path = FactImagePath(key.path);
  if (path.empty()) return false;
  win::UniqueFd file(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat info {};
  if (!file || ::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode) ||
      info.st_uid != ::geteuid() || (info.st_mode & 077) != 0 ||
      info.st_size < static_cast<off_t>(kFixedHeader))
    return false;
  auto image = std::make_shared<Mapping>();
  image->size = static_cast<std::size_t>(info.st_size);
  void* mapped = ::mmap(nullptr, image->size, PROT_READ, MAP_SHARED, file.get(), 0);
  if (mapped == MAP_FAILED) return false;
  image->data = static_cast<const char*>(mapped);
  std::vector<ColumnSpec> columns;
  std::uint64_t rows = 0;
  std::vector<std::uint32_t> checksums;
  if (!CheckHeader(*image, key, model, columns, rows, checksums) ||
      !CheckPieces(file.get(), columns, checksums, workers))
    return false;
  Borrow(image, columns, rows, model);
  // Its time tells when it was last used: the least recently used images go first when the cache
  // folder is full.
  ::futimens(file.get(), nullptr);
  return true;
}

FactImageWriter::FactImageWriter(const FactImageKey& key) : key_(key) {}

FactImageWriter::~FactImageWriter() {
  if (file_) ::unlink(temporary_.c_str());
}

bool FactImageWriter::Plan(const CubeModel& model, std::uint64_t rows) {
  path_ = FactImagePath(key_.path);
  if (path_.empty()) return false;
  SweepCacheFolder(fs::path(path_).parent_path());
  // The row IDs may spread far wider than the rows the file can hold.
  room_ = std::min(rows, key_.size / kLeastRowBytes);
  start_ = StartFor(model, key_.path.size(), room_);
  ordinal_offsets_.assign(model.dimensions.size(), 0);
  std::uint64_t end = 0;
  for (const ColumnSpec& column : PlacedOrdinals(model, room_, start_, end))
    ordinal_offsets_[column.index] = column.offset;
  if (end > CacheLimit()) return false;
  temporary_ = path_ + ".XXXXXX";
  file_ = win::UniqueFd(::mkstemp(temporary_.data()));
  if (!file_) return false;
  // Room taken now, so that no write of the load finds the disk full.
  if (::posix_fallocate(file_.get(), 0, static_cast<off_t>(end)) != 0) Discard();
  return static_cast<bool>(file_);
}

bool FactImageWriter::WriteOrdinals(std::uint32_t dimension, std::uint64_t row, const void* values,
                                    std::uint64_t bytes, int width) {
  // A file that grew while it was read may give more rows than there is room for.
  return file_ && !ImageWriteRefused() && row + bytes / static_cast<unsigned>(width) <= room_ &&
         WriteAt(file_.get(), static_cast<const char*>(values), bytes,
                 ordinal_offsets_[dimension] + row * static_cast<std::uint64_t>(width));
}

bool FactImageWriter::ReadOrdinals(std::uint32_t dimension, std::uint64_t row, void* values,
                                   std::uint64_t bytes, int width) const {
  return ReadAt(file_.get(), static_cast<char*>(values), bytes,
                ordinal_offsets_[dimension] + row * static_cast<std::uint64_t>(width));
}

void FactImageWriter::Discard() {
  ::unlink(temporary_.c_str());
  file_ = win::UniqueFd();
}

void FactImageWriter::Finish(CubeModel& model, WorkerPool& workers, bool keep,
                             const FactImageProgress& progress) {
  if (!file_) return;
  const std::uint64_t rows = model.facts.rows;
  // The ordinals lie only in the file.
  if (room_ > MostRoom(rows) && !MoveOrdinalsTogether(model)) throw std::bad_alloc();
  std::vector<ColumnSpec> columns = Layout(model);
  std::uint32_t piece_count = 0;
  const std::uint64_t size = Place(columns, rows, room_, start_, piece_count);
  const std::size_t header_bytes = HeaderBytes(key_.path.size(), columns.size(), piece_count);
  // A file that cannot grow to the image's size (a file-size limit) still holds the ordinals
  // where they were written: the model borrows them from it, and no image is kept.
  const bool grown = ::ftruncate(file_.get(), static_cast<off_t>(size)) == 0;
  struct stat info {};
  if (::fstat(file_.get(), &info) != 0 ||
      static_cast<std::uint64_t>(info.st_size) < OrdinalsEnd(columns))
    throw std::bad_alloc();
  auto image = std::make_shared<Mapping>();
  image->size = static_cast<std::size_t>(info.st_size);
  void* mapped = ::mmap(nullptr, image->size, PROT_READ, MAP_SHARED, file_.get(), 0);
  if (mapped == MAP_FAILED) throw std::bad_alloc();
  image->data = static_cast<const char*>(mapped);
  std::vector<std::uint32_t> checksums(piece_count);
  bool written = grown && header_bytes <= start_ &&
                 ::posix_fallocate(file_.get(), 0, static_cast<off_t>(size)) == 0 &&
                 WriteColumns(model, columns, file_.get(), checksums, workers, progress);
  if (written) {
    const std::vector<char> header =
        Header(key_, model.stamp, rows, room_, start_, columns, checksums, header_bytes);
    written = WriteAt(file_.get(), header.data(), header.size(), 0);
  }
  // The model keeps the ordinals from the file whatever else failed.
  Borrow(image, columns, rows, model, written);
  // rename replaces whatever lies at the image's name, a link included, and never follows it.
  const fs::path path(path_);
  if (written && keep && MakeRoom(path.parent_path(), size, path.filename()) &&
      ::rename(temporary_.c_str(), path_.c_str()) == 0)
    file_ = win::UniqueFd();
  else
    Discard();
}

// Room for the rows counted only, so that an image is as large as the facts it holds: each
// ordinal column is moved back to where it lies without room for more rows.
bool FactImageWriter::MoveOrdinalsTogether(const CubeModel& model) {
  const std::uint64_t rows = model.facts.rows;
  room_ = rows;
  start_ = StartFor(model, key_.path.size(), rows);
  const char zeros[kColumnAlignment] = {};
  std::uint64_t end = 0;
  for (const ColumnSpec& column : PlacedOrdinals(model, rows, start_, end)) {
    const std::uint64_t bytes = rows * column.width, after = column.offset + bytes;
    if (!MoveBack(file_.get(), ordinal_offsets_[column.index], column.offset, bytes) ||
        !WriteAt(file_.get(), zeros, RoundUp(after, kColumnAlignment) - after, after))
      return false;
  }
  // What lay past the columns is dropped: the file grows again with zero bytes.
  return ::ftruncate(file_.get(), static_cast<off_t>(end)) == 0;
}

}  // namespace zvds
