// The node library's module state: its string table, switched to by the entries that load its
// strings or run the data server's prompts (opening a cube, the sub-cube checks, building a query
// context).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "win/module_state.h"

// Ids of the library's string table.
enum NODES_STRING_ID : std::uint32_t {
  IDS_UNCOMPRESS_FAILED = 7,
  IDS_OPEN_FAILED = 8,
  IDS_REMOTE_PREFIX = 9,
  IDS_REFRESH_SUBCUBE = 10,
  IDS_USE_PARENT_INSTEAD = 11,
  IDS_PARENT_UNAVAILABLE = 12,
  IDS_DEFAULT_SUBSET_TITLE = 13,
  IDS_UNIQUE_SUBSET_TITLE = 14,
  IDS_COMPILING_COLUMN_LABELS = 15,
  IDS_COMPILING_ROW_LABELS = 16,
  IDS_UPDATE_FAILED = 17,
  IDS_ZVQUERY_FORMULA = 18,
  IDS_FIND_PARENT = 20,
  IDS_SUBCUBE_NOT_SYNCHRONISED = 21,
  IDS_STRUCTURE_DIFFERS = 22,
  IDS_INCOMPLETE_PARENTAGE_SUBSET = 23,
  IDS_INCOMPLETE_FIND_SUBSET = 24,
  IDS_INCOMPLETE_ADVANCED_SUBSET = 25,
  IDS_INCOMPLETE_SUBSET = 26,
  IDS_RANK = 27,
  IDS_ZVQUERY_LOCAL_FORMULA = 28,
  IDS_TOO_FEW_DIMENSIONS = 29,
};

extern const win::ModuleState kNodesModule;

// The library's string of that id; empty when it has none.
std::string NodesString(NODES_STRING_ID id);

// The string's "%s", "%d" and "%ld" placeholders filled in order with the arguments, taken
// literally (a "%" in an argument is never read as a format); "%%" gives "%".
std::string FormatNodesString(NODES_STRING_ID id, std::initializer_list<std::string_view> args);
