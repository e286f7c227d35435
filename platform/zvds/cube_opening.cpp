#include "zvds/cube_opening.h"

#include <chrono>
#include <functional>
#include <optional>
#include <thread>

#include "win/code_page.h"
#include "win/interrupt.h"
#include "win/status_line.h"
#include "zvds/cube_loader.h"
#include "zvds/fact_image.h"
#include "zvds/fact_reader.h"
#include "zvds/sqlite_db.h"
#include "zvds/zvds_testing.h"

namespace zvds {
namespace {

// Shown once the load has taken this long, so that quick opens never touch the status line.
std::chrono::milliseconds moment{500};

bool last_open_mapped_image = false;

// How long a read that failed on a file that seemed unchanged waits before it looks again.
constexpr std::chrono::milliseconds kSettle{100};
std::function<void()> on_looking_again;

// A writer in place empties the file before it writes it anew, and a read that fails on the file
// in between sees no change while the writer is not yet writing: such a failure looks at the file
// once more a moment later, and a file changed by then is read again.
bool ChangesSoon(const std::string& path, const FactImageKey& key) {
  if (on_looking_again) on_looking_again();
  std::this_thread::sleep_for(kSettle);
  FactImageKey now;
  return !FactImageKeyOf(path, now) || !(now == key);
}

// A file that changes while it is read this many times in a row (a job that rebuilds it and
// renames it into place, again and again) is not opened.
constexpr int kReadsOfAChangingFile = 3;

// The status line while the fact table is read and then its image written: "Reading the facts of
// sales.mdc: 40%", "Writing the column image of sales.mdc: 40%", each percentage once; cleared at
// the end when it was shown.
class FactProgress {
public:
  explicit FactProgress(const std::string& path)
      : name_(win::Utf8ToWindows1252(path.substr(path.find_last_of('/') + 1))) {}
  ~FactProgress() {
    if (shown_) win::SetStatusLine("");
  }

  // What the percentages count from now on.
  void Begin(const char* doing) {
    doing_ = doing;
    percent_ = -1;
  }
  void operator()(std::uint64_t done, std::uint64_t planned) {
    if (std::chrono::steady_clock::now() - start_ < moment || planned == 0) return;
    const int percent = static_cast<int>(done * 100 / planned);
    if (percent == percent_) return;
    percent_ = percent;
    shown_ = true;
    win::SetStatusLine(doing_ + name_ + ": " + std::to_string(percent) + "%");
  }

private:
  std::string name_;
  std::string doing_ = "Reading the facts of ";
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  int percent_ = -1;
  bool shown_ = false;
};

// Reads the file held open as `file` once. `identified` tells whether its key, taken from that
// file before it was read, is known; `unchanged` then whether the file at `path` still has it
// after the read, which it tells also when the read failed.
std::uint16_t ReadHeldCube(const std::string& path, int file, CubeModel& model,
                           std::string& explanation, WorkerPool& workers, FactRows rows,
                           bool& identified, bool& unchanged) {
  last_open_mapped_image = false;
  FactImageKey key;
  identified = FactImageKeyOf(path, file, key);
  const bool keyed = rows == FactRows::kRead && identified && ReadFromFileAlone(key);
  FactProgress progress(path);
  FactLoading facts;
  facts.rows = rows;
  facts.workers = &workers;
  facts.progress = std::ref(progress);
  bool mapped = false;
  std::optional<FactImageWriter> image;
  if (keyed) {
    facts.from_image = [&](CubeModel& loading, Database& db) {
      mapped = ReadFactImage(key, loading, workers);
      // The cache folder is the user's to change: an image whose rows the table cannot hold is
      // not the table's, whatever its checksums say.
      if (mapped && !FactTableMayHold(db, loading.facts.rows)) {
        loading.facts = Facts{};
        mapped = false;
      }
      return mapped;
    };
    facts.image = &image.emplace(key);
  }
  const std::uint16_t status = LoadHeldCubeFile(path, file, model, explanation, facts);
  // The connections all read the file held, but SQLite takes a writer's changes in place (and
  // the "-wal" file beside it) as each reads: a file changed while it was read is read again,
  // and neither pairs with the image's facts nor is kept in one. A read that failed on what it
  // found (a page the writer had not written yet) is read again too.
  FactImageKey after;
  unchanged = identified && FactImageKeyOf(path, after) && after == key;
  if (status != ZVDS_OK) {
    if (unchanged && status != ZVDS_E_CANCELLED) unchanged = !ChangesSoon(path, key);
    return status;
  }
  if (image && !mapped) {
    progress.Begin("Writing the column image of ");
    image->Finish(model, workers, unchanged, std::ref(progress));
  }
  last_open_mapped_image = mapped;
  return ZVDS_OK;
}

}  // namespace

std::uint16_t OpenCubeFile(const std::string& path, CubeModel& model, std::string& explanation,
                           WorkerPool& workers, FactRows rows) {
  for (int read = 1;; ++read) {
    win::UniqueFd file;
    if (const auto status = HoldCubeFile(path, file, explanation)) return status;
    bool identified = false, unchanged = false;
    const std::uint16_t status =
        ReadHeldCube(path, file.get(), model, explanation, workers, rows, identified, unchanged);
    if (status == ZVDS_E_CANCELLED) return status;
    // Ctrl-C after the facts were read (while their image was written, which then is not kept):
    // the open stops before it is done.
    if (status == ZVDS_OK && win::InterruptRequested()) {
      explanation = path + ": " + kLoadInterrupted;  // as the loader names the file
      return ZVDS_E_CANCELLED;
    }
    if (!identified || unchanged) return status;
    if (read == kReadsOfAChangingFile) {
      last_open_mapped_image = false;
      explanation = path + ": " + kChangedWhileRead;
      return ZVDS_E_READ_FAILED;
    }
  }
}

bool CubeFileChanged(const std::string& path, const FactImageKey& opened, std::uint32_t stamp) {
  FactImageKey now;
  if (!FactImageKeyOf(path, now) || !(now == opened)) return true;
  Database db;
  std::string error;
  if (!db.OpenReadOnly(path, error)) return true;
  Statement read = db.Prepare("SELECT stamp FROM cube", error);
  return !read || read.Step() != SQLITE_ROW || read.Int(0) != static_cast<std::int64_t>(stamp);
}

namespace testing {

void ShowProgressAfter(std::chrono::milliseconds after) { moment = after; }

bool LastOpenMappedFactImage() { return last_open_mapped_image; }

void WhenLookingAgainAfterAFailedRead(std::function<void()> act) {
  on_looking_again = std::move(act);
}

}  // namespace testing

}  // namespace zvds
