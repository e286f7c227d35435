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

// The work the last whole update of the report on a worksheet counted, kept by the worksheet's
// address: a save tells from it what rebuilding the report will cost when the workbook opens.
void NoteReportWork(const void* worksheet, std::uint64_t amount);
// 0 for a worksheet whose report was never updated whole.
std::uint64_t ReportWork(const void* worksheet);

}  // namespace win
