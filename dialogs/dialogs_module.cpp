/*
 * Holds the dialogs' texts and looks them up by id. DlgsString makes the library's module current
 * for the length of one lookup, and FormatDlgsString builds on it by filling the placeholders of
 * the text it gets. Callers pass their arguments by position, so reordering the placeholders of a
 * text means changing its callers too.
 */
#include "dialogs/dialogs_module.h"

#include "common/text.h"
#include "win/string_table.h"

namespace {

// Kept in id order.
constexpr win::StringResource kStrings[] = {
    {IDS_ALL_DIMENSIONS, "All dimensions"},
    {IDS_FOUND_HEADING, "Heading"},
    {IDS_FOUND_HIERARCHY, "Hierarchy path"},
    {IDS_CLEAR_RESULTS, "The results of your search will be cleared."},
    {IDS_HIDE_OPTIONS, "Hide &Options"},
    {IDS_SHOW_OPTIONS, "&Options >>"},
    {IDS_MATCH_CASE, "Match case"},
    {IDS_WHOLE_CATEGORY, "whole category"},
    {IDS_WILDCARDS, "wildcards"},
    {IDS_LONG_NAME, "Long name"},
    {IDS_SHORT_NAME, "Short name"},
    {IDS_FIND_TITLE, "%s \"%s\" (%s in %s)"},
    {IDS_NEXT_LEVEL_CHILDREN, "Next level children of (%s)"},
    {IDS_NEXT_TWO_LEVELS_CHILDREN, "Next two levels' children of (%s)"},
    {IDS_LOWEST_LEVEL_CHILDREN, "Lowest level children of (%s)"},
    {IDS_PRIMARY_PATH, "Primary"},
    {IDS_OPTIONS_CAPTION, "Zorvane for Excel Options"},
    {IDS_LARGEST, "Largest"},
    {IDS_SMALLEST, "Smallest"},
    {IDS_GREATER_THAN, "greater than"},
    {IDS_LESS_THAN, "less than"},
    {IDS_BETWEEN, "between"},
    {IDS_GREATER_OR_EQUAL, "greater than or equal"},
    {IDS_LESS_OR_EQUAL, "less than or equal"},
    {IDS_EQUALS, "equals"},
    {IDS_TOP_N_TITLE, "%ld %s values of %s"},
    {IDS_BETWEEN_TITLE, "%s %s %s and %s"},
    {IDS_RANK_COLUMN, "Column"},
    {IDS_RANK_SELECT_COLUMN, "&Select a column:"},
    {IDS_RANK_ROW, "Row"},
    {IDS_RANK_SELECT_ROW, "&Select a row:"},
    {IDS_RANK_BY_ROW, "By r&ow:"},
    {IDS_RANK_BY_COLUMN, "By c&olumn:"},
    {IDS_SORT_NONE, "None"},
    {IDS_SORT_ASCENDING, "Ascending"},
    {IDS_SORT_DESCENDING, "Descending"},
    {IDS_RANK_TITLE, "Rank"},
    {IDS_NO_VALUE_RESTRICTION, "None"},
    {IDS_OVERWRITE_QUESTION,
     "This action may overwrite existing data and formatting in your worksheet. Do you want to "
     "proceed?"},
    {IDS_SAVE_SUBSET, "Sa&ve Subset"},
    {IDS_OK, "OK"},
    {IDS_FIND_ALL, "&Find all"},
    {IDS_FOLDER_TITLE, "Folder:"},
    {IDS_BREAK_SUBSET_WARNING, "You are about to break a subset in this Zorvane standard report."},
    {IDS_APPLICATION_NAME, "Zorvane for Excel"},
    {IDS_VALUE_IN_USE,
     "The Value Restriction is used by one or more other Advanced Subsets. It cannot be removed."},
    {IDS_MISSING_CUBE,
     "Zorvane for Excel was unable to access the requested cube:\n\n%s\n\nType the name of an "
     "alternative cube below or click Browse."},
    {IDS_INVALID_RANGE, "A value in the range is invalid."},
    {IDS_CANCEL, "Cancel"},
    {IDS_ADVANCED_OK, "OK"},
    {IDS_SAVE_ADVANCED_SUBSET, "Save Su&bset"},
    {IDS_REMOVE_VALUE,
     "Removing this Value Restriction will delete it from this Advanced Subset. Are you sure you "
     "want to remove this Value Restriction?"},
};

}  // namespace

// The table is constexpr, so it is complete before this object is constructed, whatever the order
// in which other files' globals start up.
const win::ModuleState kDlgsModule("ZVXDlgs", kStrings, win::ModuleRole::ChainedLibrary);

std::string DlgsString(DLGS_STRING_ID id) {
  // The switch needs a name: an unnamed temporary would be destroyed at the end of this line,
  // before the string is loaded.
  win::ModuleStateSwitch module(kDlgsModule);
  return win::LoadString(id);
}

// Arguments fill the text from left to right: IDS_NEXT_LEVEL_CHILDREN with "Europe" gives "Next
// level children of (Europe)", and IDS_BETWEEN_TITLE takes four. The module switch has already
// ended when the filling starts, as the text is by then a string of its own.
std::string FormatDlgsString(DLGS_STRING_ID id, std::initializer_list<std::string_view> args) {
  return FormatLiteral(DlgsString(id), args);
}
