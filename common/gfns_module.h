// The shared functions library's module state: its string table, switched to by the entries that
// load its strings.
#pragma once

#include "win/module_state.h"

// Ids of the library's string table.
enum GFNS_STRING_ID : std::uint32_t {
  IDS_GFNS_NA = 1,
  IDS_GFNS_DIV_ZERO = 2,
  IDS_GFNS_OVERFLOW = 3,
  IDS_GFNS_NOT_AUTHORIZED = 4,
  IDS_GFNS_ERROR = 5,
  IDS_GFNS_ZERO = 6,
};

extern const win::ModuleState kGFnsModule;
