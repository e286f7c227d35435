// Texts of the subset dialogs, in the dialogs library's string table. The library joins the
// program's resource chain, so they are found whichever module is current.
#pragma once

#include <cstdint>

namespace dialogs {

enum SubsetString : std::uint32_t {
  IDS_PRIMARY = 21,
  IDS_LARGEST = 24,
  IDS_SMALLEST = 25,
  IDS_GREATER_THAN = 26,  // then less than, between, greater than or equal, less than or equal,
  IDS_BETWEEN = 28,       // equals
  IDS_TOP_N_TITLE = 32,
  IDS_BETWEEN_TITLE = 33,
  IDS_NONE = 44,
  IDS_APPLICATION = 52,
  IDS_VALUE_IN_USE = 53,
  IDS_INVALID_RANGE = 55,
  IDS_CANCEL = 56,
  IDS_OK = 57,
  IDS_SAVE_SUBSET = 58,
  IDS_REMOVE_VALUE = 59,
};

}  // namespace dialogs
