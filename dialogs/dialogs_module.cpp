#include "dialogs/dialogs_module.h"

#include "win/string_table.h"

namespace {

// Kept in id order.
constexpr win::StringResource kStrings[] = {
    {IDS_OPTIONS_CAPTION, "Zorvane for Excel Options"},
    {IDS_SORT_NONE, "None"},
    {IDS_SORT_ASCENDING, "Ascending"},
    {IDS_SORT_DESCENDING, "Descending"},
    {IDS_OVERWRITE_QUESTION,
     "This action may overwrite existing data and formatting in your worksheet. Do you want to "
     "proceed?"},
    {IDS_FOLDER_TITLE, "Folder:"},
    {IDS_BREAK_SUBSET_WARNING, "You are about to break a subset in this Zorvane standard report."},
    {IDS_MISSING_CUBE,
     "Zorvane for Excel was unable to access the requested cube:\n\n%s\n\nType the name of an "
     "alternative cube below or click Browse."},
};

}  // namespace

const win::ModuleState kDlgsModule("ZVXDlgs", kStrings, win::ModuleRole::ChainedLibrary);

std::string DialogsString(DLGS_STRING_ID id) { return win::LoadString(id); }
