/*
 * Answers size questions from constants: system metrics by a linear search of one table, dialog
 * units and text extents by arithmetic on the fixed character size.
 */
#include "ui/metrics.h"

namespace ui {

namespace {

struct Metric {
  int index;
  std::int32_t value;
};

// A 1024 by 768 screen with the platform's classic sizes.
constexpr Metric kMetrics[] = {
    {SM_CXSCREEN, 1024}, {SM_CYSCREEN, 768}, {SM_CXVSCROLL, 16}, {SM_CYHSCROLL, 16},
    {SM_CYCAPTION, 19},  {SM_CXBORDER, 1},   {SM_CYBORDER, 1},   {SM_CXDLGFRAME, 3},
    {SM_CYDLGFRAME, 3},  {SM_CXICON, 32},    {SM_CYICON, 32},    {SM_CXSMICON, 16},
    {SM_CYSMICON, 16},
};

}  // namespace

std::int32_t GetSystemMetrics(int index) {
  for (const Metric& metric : kMetrics)
    if (metric.index == index) return metric.value;
  return 0;
}

RECT MapDialogRect(const RECT& units) {
  // Multiplying before dividing rounds just once: 50 units across give 50 * 6 / 4 = 75 pixels.
  auto x = [](std::int32_t value) { return value * kCharWidth / 4; };
  auto y = [](std::int32_t value) { return value * kCharHeight / 8; };
  return {x(units.left), y(units.top), x(units.right), y(units.bottom)};
}

// The width counts bytes, so a multi-byte character is as wide as its bytes.
SIZE GetTextExtent(std::string_view text) {
  return {static_cast<std::int32_t>(text.size()) * kCharWidth, kCharHeight};
}

}  // namespace ui
