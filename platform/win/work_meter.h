// Work done by the process, counted by its long work (a cell asked of the data server, a label of
// an axis), so that whoever bounds commands from outside (a workbook's macros) can charge them
// for the work they made the system do, which their own results do not show. One count serves the
// whole process, as the stop request does, so that the lowest layer can count without knowing
// who bounds.
#pragma once

#include <cstdint>

namespace win {

// Adds `amount` units of work. Safe from any thread.
void CountWork(std::uint64_t amount) noexcept;

// The units counted so far; callers take the difference across the work they charge.
std::uint64_t WorkCounted() noexcept;

}  // namespace win
