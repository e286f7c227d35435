// The server program's module state: the string table of every text the server shows or writes.
// The program is the start of the resource chain, so its strings are found from every module.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "win/module_state.h"

// Ids of the server's string table, in id order.
enum SERVER_STRING_ID : std::uint32_t {
  IDS_TOO_MUCH_DATA = 61455,
};

extern const win::ModuleState kServerModule;

// The server's string of that id; empty when it has none.
std::string ServerString(SERVER_STRING_ID id);
