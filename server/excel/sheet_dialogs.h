// The dialogs a sheet runs modally, one function each: the dialogs library's dialogs, over the
// parent window given (the application's main window for none). Those the library does not
// provide yet ask the platform's modal answers for a dialog request named by the dialog's class.
#pragma once

#include <cstdint>
#include <vector>

#include "win/types.h"

class CAdvSetDefinition;
class CFindSetDefinition;
class CRankDefinition;
class CSetDefinition;
class CSettings;
class CSheetManager;
class ZVDSCube;

// The subset-breakage warning: IDOK when the subset may be broken. Without the preference to
// warn it answers IDOK without showing itself.
std::int32_t RunBreakSubsetDialog(CSettings* settings, win::HWND parent);

// The rank options for a column label and a row label (label handles) of a cell; the suppression
// and subset flags are those of the column axis and of the row axis. After IDOK the label to rank
// by (a handle) goes to `rank_by`.
std::int32_t RunRankOptionsDialog(CSettings* settings, CRankDefinition* definition,
                                  std::int32_t column_label, std::int32_t row_label,
                                  std::int16_t axis, bool column_suppression, bool row_suppression,
                                  bool column_subsets, bool row_subsets, win::HWND parent,
                                  std::int32_t& rank_by);

// The subset dialogs, each answering IDOK when the user accepted the definition.
std::int32_t RunAdvancedSubsetDialog(CSettings* settings, CSheetManager* sheet, ZVDSCube* cube,
                                     CAdvSetDefinition* definition, win::HWND parent);
// `finds` are the sheet's find subsets in list order; `options_state` is the find options' shown
// state the dialog starts with and leaves.
std::int32_t RunFindSubsetDialog(CSettings* settings, CSheetManager* sheet, ZVDSCube* cube,
                                 CFindSetDefinition* definition,
                                 const std::vector<CFindSetDefinition*>& finds, win::HWND parent,
                                 bool& options_state);
std::int32_t RunParentageDialog(CSettings* settings, CSheetManager* sheet,
                                CSetDefinition* definition, win::HWND parent);
