// The dialogs a sheet runs modally, one function each, until the dialogs library provides them:
// each asks the platform's modal answers for a dialog request named by the dialog's class.
#pragma once

#include <cstdint>

#include "win/types.h"

class CRankDefinition;
class CSettings;

// The subset-breakage warning: IDOK when the subset may be broken. Without the preference to
// warn it answers IDOK without showing itself.
std::int32_t RunBreakSubsetDialog(CSettings* settings, win::HWND parent);

// The rank options for a column label and a row label (label handles) of a cell. After IDOK the
// rank-by label goes to `rank_by`: the column label when the rows are ranked (axis 0), else the
// row label.
std::int32_t RunRankOptionsDialog(CSettings* settings, CRankDefinition* definition,
                                  std::int32_t column_label, std::int32_t row_label,
                                  std::int16_t axis, win::HWND parent, std::int32_t& rank_by);
