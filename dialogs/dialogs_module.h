// The dialogs library's module state: its string table. The library joins the program's resource
// chain rather than switching to its own state, so its strings are found from every module.
#pragma once

#include <cstdint>
#include <string>

#include "win/module_state.h"

// Ids of the library's string table.
enum DLGS_STRING_ID : std::uint32_t {
  IDS_OPTIONS_CAPTION = 22,
  IDS_SORT_NONE = 40,
  IDS_SORT_ASCENDING = 41,
  IDS_SORT_DESCENDING = 42,
  IDS_OVERWRITE_QUESTION = 45,
  IDS_FOLDER_TITLE = 50,
  IDS_BREAK_SUBSET_WARNING = 51,
  IDS_MISSING_CUBE = 54,
};

extern const win::ModuleState kDlgsModule;

// The library's string of that id; empty when no module has it.
std::string DialogsString(DLGS_STRING_ID id);
