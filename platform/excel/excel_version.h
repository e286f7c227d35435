// The spreadsheet versions the server drives, their sheet limits and the constants callers pass.
#pragma once

#include <cstdint>

namespace excel {

// Numbered as the server numbers them (SetExcelVersion).
enum class Version : std::int32_t { kExcel95 = 7, kExcel97 = 8, kExcel2000 = 9 };

inline constexpr std::int32_t kMaxColumns = 256;
inline constexpr std::int32_t MaxRows(Version version) {
  return version == Version::kExcel95 ? 16384 : 65536;
}

// Calculation modes.
inline constexpr std::int32_t xlCalculationManual = -4135;
inline constexpr std::int32_t xlCalculationAutomatic = -4105;
inline constexpr std::int32_t xlCalculationSemiautomatic = 2;

// Find and Replace.
inline constexpr std::int32_t xlFormulas = -4123;
inline constexpr std::int32_t xlValues = -4163;
inline constexpr std::int32_t xlWhole = 1;
inline constexpr std::int32_t xlPart = 2;
inline constexpr std::int32_t xlByRows = 1;
inline constexpr std::int32_t xlByColumns = 2;
inline constexpr std::int32_t xlNext = 1;
inline constexpr std::int32_t xlPrevious = 2;

// Address.
inline constexpr std::int32_t xlA1 = 1;
inline constexpr std::int32_t xlR1C1 = -4150;

// Borders.
inline constexpr std::int32_t xlContinuous = 1;
inline constexpr std::int32_t xlDash = -4115;
inline constexpr std::int32_t xlDot = -4118;
inline constexpr std::int32_t xlDouble = -4119;
inline constexpr std::int32_t xlDashDot = 4;
inline constexpr std::int32_t xlDashDotDot = 5;
inline constexpr std::int32_t xlSlantDashDot = 13;
inline constexpr std::int32_t xlLineStyleNone = -4142;
inline constexpr std::int32_t xlColorIndexAutomatic = -4105;

// Border edges as each version numbers them.
enum class Edge { kLeft = 0, kTop = 1, kBottom = 2, kRight = 3 };
inline constexpr int kEdgeCount = 4;

// Command bar control types.
inline constexpr std::int32_t msoControlButton = 1;
inline constexpr std::int32_t msoControlPopup = 10;

}  // namespace excel
