// Fault injection for the data server, for the tests of its callers. Production code never
// includes this header.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace zvds::testing {

// The next call that answers a status answers `status` instead, with this explanation (a
// zvdsOpenEx then answers connection 0). Any length of explanation is kept whole.
void FailNextCall(std::uint16_t status, std::string explanation);

// The next call that answers a status runs out of memory (std::bad_alloc) where it starts.
void RunOutOfMemoryInNextCall();

// zvdsGetDBMSList answers `status` until reset (0 ends the refusal).
void RefuseDBMSList(std::uint16_t status);

// The next zvdsUnpackMDC fails with `status` and leaves the file as it is.
void FailNextUnpack(std::uint16_t status, std::string explanation);

// zvdsGetTextLength and zvdsGetText answer `status` for the text of that kind of `id` until reset.
void RefuseText(std::uint32_t id, std::uint16_t kind, std::uint16_t status);

// zvdsGetStatus answers this freshness stamp for cubes opened under `name` (as passed to
// zvdsOpenEx), whatever their file says.
void SetStamp(const std::string& name, std::uint32_t stamp);

// The client install type zvdsInitialEx reports (1 unless set).
void SetInstallType(std::uint32_t install_type);

// Writes of leaf ordinals into a column image fail after this many, until reset.
void RefuseImageWritesAfter(std::size_t writes);
// A batch of more cells than this is refused as one past the engine's cell limit ("More than N
// cells were asked at once."), until reset.
void LimitCellsPerBatch(std::size_t cells);
// Ends every injection.
void ResetFaults();

// The data server scans the facts with this many threads (the calling one included) from now on,
// whatever the machine and its setting.
void SetScanThreads(std::size_t threads);

// Cells whose slot combinations number more than `combinations` are summed by the combinations
// they ask for (sparse sums) instead of by every combination (unless set, more than 65 536 and
// four per cell; 0 resets).
void SumSparselyAbove(std::uint64_t combinations);

// Doubles are summed as plain doubles while set, without a compensation, those held as integers
// over a power of ten too (a benchmark's baseline for the sums of both).
void SumDoublesPlainly(bool plainly);

// Doubles held as integers over a power of ten are summed as doubles with their compensation while
// set, as other doubles are (a benchmark's measure of the compensated sums).
void SumUnitsAsDoubles(bool as_doubles);

// A load shows its progress on the status line once it has taken this long (half a second unless
// set).
void ShowProgressAfter(std::chrono::milliseconds moment);

// Whether the last cube opened took its facts from its column image rather than its fact table.
bool LastOpenMappedFactImage();

// Runs `act` (a writer finishing its work) whenever a read of a cube file failed while the file
// seemed unchanged, before the open looks at the file again; an empty function ends it.
void WhenLookingAgainAfterAFailedRead(std::function<void()> act);

}  // namespace zvds::testing
