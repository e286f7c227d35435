// The converter's script for tests: the status the next conversions answer without converting,
// and the members the last one was called with.
#pragma once

#include <cstdint>

#include "outside/report_converter.h"

namespace outside::testing {

// 0 converts; any other status is answered as it stands and nothing is written.
void SetConvertStatus(std::int32_t status);
// A copy of the converter as the last ConvertReport found it.
CReportConverter LastConversion();

}  // namespace outside::testing
