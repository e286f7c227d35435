// The column image of a cube's facts: the model's fact columns written as they lie in memory into
// a file of the cache folder after a load, and mapped instead of reading the fact table when the
// same cube file is opened again (format in docs/fact-image.md). An image is a cache and never
// trusted over the cube: one whose key (the cube's path, size, modification time, file identity,
// change counter and stamp), layout or checksums do not match is ignored, and a load from the
// file replaces it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "win/home.h"
#include "zvds/cube_model.h"
#include "zvds/worker_pool.h"

namespace zvds {

// What SQLite reads beside a cube file in WAL mode: the changes writers committed, kept in its
// "-wal" file until they are copied back, as far as its wal-index ("-shm") tells readers of them.
struct WalKey {
  std::uint64_t size = 0;  // of the "-wal" file: 0 when there is none
  std::int64_t modified_seconds = 0;
  std::uint32_t modified_nanoseconds = 0;
  std::uint64_t inode = 0;
  // The wal-index header, both copies: raised with every transaction a writer commits to the
  // "-wal" file, once readers may see it. Zero without a "-shm" file.
  std::array<unsigned char, 96> index{};

  bool operator==(const WalKey&) const = default;
};

// What an image belongs to: the cube file as found before it was read.
struct FactImageKey {
  std::string path;  // absolute, UTF-8
  std::uint64_t size = 0;
  std::int64_t modified_seconds = 0;
  std::uint32_t modified_nanoseconds = 0;
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint32_t change_counter = 0;  // SQLite's file change counter (header bytes 24-27)
  WalKey wal;

  bool operator==(const FactImageKey&) const = default;
};

// The key of a cube file by its path; false when the file cannot be found, or its "-wal" or
// "-shm" file is there but cannot be read.
bool FactImageKeyOf(const std::string& path, FactImageKey& key);
// The key of the cube file held open as `file`, found at `path`: the file a load reads.
bool FactImageKeyOf(const std::string& path, int file, FactImageKey& key);

// Whether SQLite reads the cube file's content from the file alone: no "-wal" file holds changes
// a writer committed. Only then may an image, keyed by the file alone, stand for its facts.
inline bool ReadFromFileAlone(const FactImageKey& key) { return key.wal.size == 0; }

// The cache folder: "cache" in ZVXL_HOME when that is set, else $XDG_CACHE_HOME/zvxl, else
// $HOME/.cache/zvxl; created with mode 0700. Empty when it cannot be used (a link, another
// user's, writable by others).
std::string FactCacheFolder();

// Where the image of the cube file `path` (absolute) lies; empty without a cache folder.
std::string FactImagePath(const std::string& path);

// Fills `model.facts` (the rest of the model loaded from the same file) from the cube's image:
// false, with the facts untouched, when there is none or it does not match.
bool ReadFactImage(const FactImageKey& key, CubeModel& model, WorkerPool& workers);

// Told how many of the image's column bytes are written; never two calls at once.
using FactImageProgress = std::function<void(std::uint64_t written, std::uint64_t total)>;

// Writes the image of a cube's facts while its fact table is read: each dimension's leaf ordinals
// as soon as the places of their rows are known (so that the loader need not hold them), the
// measures' columns, checksums and header once every row is read. A failure leaves no image and
// is not reported: the next open reads the fact table again.
class FactImageWriter {
public:
  explicit FactImageWriter(const FactImageKey& key);
  ~FactImageWriter();  // removes an image not finished
  FactImageWriter(const FactImageWriter&) = delete;
  FactImageWriter& operator=(const FactImageWriter&) = delete;

  // Before any row is read (the model loaded but for its facts): a new image with room for
  // `rows` rows of ordinals (at most as many as the cube file can hold). Removes, first, what
  // killed writers left in the cache folder and the images of cube files that are gone. False:
  // no image is written (also when it would not fit within the cache folder's limit).
  bool Plan(const CubeModel& model, std::uint64_t rows);
  // `bytes` of the dimension's ordinals (each `width` bytes) for the rows from `row` on.
  bool WriteOrdinals(std::uint32_t dimension, std::uint64_t row, const void* values,
                     std::uint64_t bytes, int width);
  // Reads back what WriteOrdinals wrote, for a loader that holds every ordinal again.
  bool ReadOrdinals(std::uint32_t dimension, std::uint64_t row, void* values, std::uint64_t bytes,
                    int width) const;
  // No image after all (the loader keeps every ordinal).
  void Discard();
  // After every row is read: moves the ordinals together when their room is much more than the
  // rows, writes the rest, points the model's columns into the image (at least the ordinals,
  // which lie only there) and, when `keep`, puts it in place of an older one, removing the least
  // recently used images of the cache folder as its limit asks (none kept when it alone exceeds
  // the limit).
  void Finish(CubeModel& model, WorkerPool& workers, bool keep,
              const FactImageProgress& progress = {});

private:
  bool MoveOrdinalsTogether(const CubeModel& model);

  FactImageKey key_;
  std::string path_;
  std::string temporary_;
  win::UniqueFd file_;
  std::uint64_t room_ = 0;                      // rows each ordinal column has room for
  std::uint64_t start_ = 0;                     // the first column's offset
  std::vector<std::uint64_t> ordinal_offsets_;  // by dimension index
};

}  // namespace zvds
