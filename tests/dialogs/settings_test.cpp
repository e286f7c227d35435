// The settings interface is published by slot: a dialog built against it calls each operation
// through its position in the table of virtual functions, so a reordered declaration would call
// the wrong setting. On this platform's C++ ABI a pointer to a virtual member holds one more than
// the member's byte offset in that table, and the destructor takes two entries where the
// published order counts one.
#include "dialogs/settings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace {

template <class Member>
int PublishedSlot(Member CSettings::*member) {
  std::uintptr_t words[2];
  static_assert(sizeof member == sizeof words);
  std::memcpy(words, &member, sizeof words);
  if ((words[0] & 1) == 0) return -1;  // not a virtual member
  return static_cast<int>((words[0] - 1) / sizeof(void*)) - 1;
}

TEST(SettingsInterface, OperationsKeepTheirPublishedSlots) {
  using S = CSettings;
  const std::vector<std::pair<int, int>> slots = {
      {PublishedSlot(&S::GetHelpFilePath), 1},
      {PublishedSlot(&S::GetOnlineBooksPath), 2},
      {PublishedSlot(&S::GetQuickTourPath), 3},
      {PublishedSlot(&S::GetOnTheWebPath), 4},
      {PublishedSlot(&S::GetAutoLoad), 5},
      {PublishedSlot(&S::GetAutoUpdateCategories), 6},
      {PublishedSlot(&S::GetWarnBeforeBreakingSubsets), 7},
      {PublishedSlot(&S::GetMaxUndos), 8},
      {PublishedSlot(&S::GetFormatBorders), 9},
      {PublishedSlot(&S::GetIndentCategories), 10},
      {PublishedSlot(&S::GetFormatMeasures), 11},
      {PublishedSlot(&S::GetAutoSheetNaming), 12},
      {PublishedSlot(&S::GetGenerateQueries), 13},
      {PublishedSlot(&S::GetBoldDrillCues), 14},
      {PublishedSlot(&S::GetShowFilterOnSheet), 15},
      {PublishedSlot(&S::GetShowFilterBar), 16},
      {PublishedSlot(&S::GetAlertBeforeOverwrite), 17},
      {PublishedSlot(&S::GetColumnWidth), 18},
      {PublishedSlot(&S::GetSuppressDivideByZero), 19},
      {PublishedSlot(&S::GetSuppressMissingValues), 20},
      {PublishedSlot(&S::GetSuppressOverflowValues), 21},
      {PublishedSlot(&S::GetSuppressZeros), 22},
      {PublishedSlot(&S::GetHighestIsOne), 23},
      {PublishedSlot(&S::GetAutoReRank), 24},
      {PublishedSlot(&S::GetSortOrdinalsOrder), 25},
      {PublishedSlot(&S::GetShowAllOrdinals), 26},
      {PublishedSlot(&S::GetOrdinalsToShow), 27},
      {PublishedSlot(&S::SetAutoLoad), 28},
      {PublishedSlot(&S::SetAutoUpdateCategories), 29},
      {PublishedSlot(&S::SetWarnBeforeBreakingSubsets), 30},
      {PublishedSlot(&S::SetMaxUndos), 31},
      {PublishedSlot(&S::SetFormatBorders), 32},
      {PublishedSlot(&S::SetIndentCategories), 33},
      {PublishedSlot(&S::SetFormatMeasures), 34},
      {PublishedSlot(&S::SetAutoSheetNaming), 35},
      {PublishedSlot(&S::SetGenerateQueries), 36},
      {PublishedSlot(&S::SetBoldDrillCues), 37},
      {PublishedSlot(&S::SetShowFilterOnSheet), 38},
      {PublishedSlot(&S::SetShowFilterBar), 39},
      {PublishedSlot(&S::SetAlertBeforeOverwrite), 40},
      {PublishedSlot(&S::SetSuppressDivideByZero), 41},
      {PublishedSlot(&S::SetSuppressMissingValues), 42},
      {PublishedSlot(&S::SetSuppressOverflowValues), 43},
      {PublishedSlot(&S::SetSuppressZeros), 44},
      {PublishedSlot(&S::SetHighestIsOne), 45},
      {PublishedSlot(&S::SetAutoReRank), 46},
      {PublishedSlot(&S::SetSortOrdinalsOrder), 47},
      {PublishedSlot(&S::SetShowAllOrdinals), 48},
      {PublishedSlot(&S::SetOrdinalsToShow), 49},
      {PublishedSlot(&S::SetColumnWidth), 50},
      {PublishedSlot(&S::GetUseNewReportLoc), 51},
      {PublishedSlot(&S::GetDeleteLog), 52},
      {PublishedSlot(&S::GetNewReportLoc), 53},
      {PublishedSlot(&S::SetUseNewReportLoc), 54},
      {PublishedSlot(&S::SetDeleteLog), 55},
      {PublishedSlot(&S::SetNewReportLoc), 56},
  };
  for (std::size_t i = 0; i < slots.size(); ++i)
    EXPECT_EQ(slots[i].first, slots[i].second) << "operation " << i + 1;
}

}  // namespace
