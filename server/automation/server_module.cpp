#include "server/automation/server_module.h"

#include "win/string_table.h"

namespace {

// Kept in id order.
constexpr win::StringResource kStrings[] = {
    {IDS_TOO_MUCH_DATA,
     "There is too much data to write to the Excel Worksheet (%ld rows by %ld columns). Excel has "
     "a maximum of %ld rows by %ld columns. Please reduce the number of rows or columns "
     "appropriately."},
};

}  // namespace

const win::ModuleState kServerModule("ZVXLSrv", kStrings, win::ModuleRole::Program);

std::string ServerString(SERVER_STRING_ID id) {
  win::ModuleStateSwitch module(kServerModule);
  return win::LoadString(id);
}
