// Loads the cube file of a connection: its facts from the cube's column image when one matches,
// else from the fact table, after which the image is written for the next open. A load that
// takes more than a moment shows how far it has got on the platform's status line.
#pragma once

#include <cstdint>
#include <string>

#include "zvds/cube_loader.h"
#include "zvds/cube_model.h"
#include "zvds/fact_image.h"
#include "zvds/worker_pool.h"

namespace zvds {

inline constexpr const char* kChangedWhileRead =
    "The cube file changed each time it was read; open it again once it is no longer being "
    "written.";

// As LoadCubeFile: ZVDS_OK with the model filled, or a status with the explanation (UTF-8). A
// cube whose fact rows are skipped (they live in a cluster table) has no image. A file that
// changed while it was read is read again, a few times at most: then ZVDS_E_READ_FAILED with
// kChangedWhileRead.
std::uint16_t OpenCubeFile(const std::string& path, CubeModel& model, std::string& explanation,
                           WorkerPool& workers, FactRows rows = FactRows::kRead);

}  // namespace zvds

namespace zvds {

// Whether the cube file at `path` is no longer the one found as `opened` that held `stamp`:
// gone, replaced, of another size or modification time, or of another stamp (raised by a writer
// that kept the file's time), or changed by a writer in WAL mode through its "-wal" file.
bool CubeFileChanged(const std::string& path, const FactImageKey& opened, std::uint32_t stamp);

}  // namespace zvds
