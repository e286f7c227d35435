// The column image of a cube's facts: the model's fact columns written as they lie in memory into
// a file of the cache folder after a load, and mapped instead of reading the fact table when the
// same cube file is opened again (format in docs/fact-image.md). An image is a cache and never
// trusted over the cube: one whose key (the cube's path, size, modification time, file identity
// and stamp), layout or checksums do not match is ignored, and a load from the file replaces it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "zvds/cube_model.h"
#include "zvds/worker_pool.h"

namespace zvds {

// What an image belongs to: the cube file as found before it was read.
struct FactImageKey {
  std::string path;  // absolute, UTF-8
  std::uint64_t size = 0;
  std::int64_t modified_seconds = 0;
  std::uint32_t modified_nanoseconds = 0;
  std::uint64_t device = 0;
  std::uint64_t inode = 0;

  bool operator==(const FactImageKey&) const = default;
};

// The key of a cube file by its path; false when the file cannot be found.
bool FactImageKeyOf(const std::string& path, FactImageKey& key);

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

// Writes the image of the model's facts (read from the file of `key`), replacing an older one.
// A failure leaves no image and is not reported: the next open reads the fact table again.
// Removes, first, what killed writers left in the cache folder and the images of cube files that
// are gone.
void WriteFactImage(const FactImageKey& key, const CubeModel& model, WorkerPool& workers,
                    const FactImageProgress& progress = {});

}  // namespace zvds
