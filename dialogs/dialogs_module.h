// The dialogs library's module state: its string table. The dialogs load from it by switching to
// it, so a program table with the same ids does not change them; it also joins the program's
// resource chain, so the server and the window model (a property sheet's caption by id) find its
// strings too.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "win/module_state.h"

// Ids of the library's string table.
enum DLGS_STRING_ID : std::uint32_t {
  IDS_ALL_DIMENSIONS = 3,
  IDS_FOUND_HEADING = 6,
  IDS_FOUND_HIERARCHY = 7,
  IDS_CLEAR_RESULTS = 8,
  IDS_HIDE_OPTIONS = 9,
  IDS_SHOW_OPTIONS = 10,
  IDS_MATCH_CASE = 12,
  IDS_WHOLE_CATEGORY = 13,
  IDS_WILDCARDS = 14,
  IDS_LONG_NAME = 15,
  IDS_SHORT_NAME = 16,
  IDS_FIND_TITLE = 17,
  IDS_NEXT_LEVEL_CHILDREN = 18,
  IDS_NEXT_TWO_LEVELS_CHILDREN = 19,
  IDS_LOWEST_LEVEL_CHILDREN = 20,
  IDS_PRIMARY_PATH = 21,
  IDS_OPTIONS_CAPTION = 22,
  IDS_LARGEST = 24,
  IDS_SMALLEST = 25,
  IDS_GREATER_THAN = 26,  // the comparisons in list order, to IDS_EQUALS
  IDS_LESS_THAN = 27,
  IDS_BETWEEN = 28,
  IDS_GREATER_OR_EQUAL = 29,
  IDS_LESS_OR_EQUAL = 30,
  IDS_EQUALS = 31,
  IDS_TOP_N_TITLE = 32,
  IDS_BETWEEN_TITLE = 33,
  IDS_RANK_COLUMN = 34,
  IDS_RANK_SELECT_COLUMN = 35,
  IDS_RANK_ROW = 36,
  IDS_RANK_SELECT_ROW = 37,
  IDS_RANK_BY_ROW = 38,
  IDS_RANK_BY_COLUMN = 39,
  IDS_SORT_NONE = 40,
  IDS_SORT_ASCENDING = 41,
  IDS_SORT_DESCENDING = 42,
  IDS_RANK_TITLE = 43,
  IDS_NO_VALUE_RESTRICTION = 44,
  IDS_OVERWRITE_QUESTION = 45,
  IDS_SAVE_SUBSET = 47,
  IDS_OK = 48,
  IDS_FIND_ALL = 49,
  IDS_FOLDER_TITLE = 50,
  IDS_BREAK_SUBSET_WARNING = 51,
  IDS_APPLICATION_NAME = 52,
  IDS_VALUE_IN_USE = 53,
  IDS_MISSING_CUBE = 54,
  IDS_INVALID_RANGE = 55,
  IDS_CANCEL = 56,
  IDS_ADVANCED_OK = 57,
  IDS_SAVE_ADVANCED_SUBSET = 58,
  IDS_REMOVE_VALUE = 59,
};

extern const win::ModuleState kDlgsModule;

// The library's text of the id; empty for an id it does not have.
std::string DlgsString(DLGS_STRING_ID id);
// The text with its "%s" (and "%d") placeholders filled in order.
std::string FormatDlgsString(DLGS_STRING_ID id, std::initializer_list<std::string_view> args);
