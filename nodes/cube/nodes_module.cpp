/*
 * Holds the library's texts and looks them up by ID. The table is bound to kNodesModule, and
 * NodesString makes that module current while it loads a text. FormatNodesString builds on it,
 * passing the loaded text and the caller's arguments to FormatLiteral.
 */
#include "nodes/cube/nodes_module.h"

#include <string>
#include <string_view>

#include "common/text.h"
#include "win/string_table.h"

namespace {

// Callers pass arguments in placeholder order, so rewording must keep that order:
// IDS_STRUCTURE_DIFFERS takes the sub-cube's title, then the parent's. IDS_REMOTE_PREFIX is no
// message: UpdateSubcube compares cube titles with it, so changing it changes which cubes are
// skipped.
constexpr win::StringResource kStrings[] = {
    {IDS_UNCOMPRESS_FAILED, "Unable to uncompress the cube.  Reason: %s"},
    {IDS_OPEN_FAILED, "Unable to open the cube. Reason: %s"},
    {IDS_REMOTE_PREFIX, "ZVDSRemote"},
    {IDS_REFRESH_SUBCUBE,
     "This cube was created with the Zorvane command Save As.\n\nThe original cube has changed. "
     "Do you want to refresh this cube?"},
    {IDS_USE_PARENT_INSTEAD, "Update is not possible. Do you want to use the cube %s instead."},
    {IDS_PARENT_UNAVAILABLE,
     "You are trying to open a sub-cube. The parent cube data could not be retrieved. The "
     "sub-cube will be opened but may not be up-to-date."},
    {IDS_DEFAULT_SUBSET_TITLE, "Subset %ld"},
    {IDS_UNIQUE_SUBSET_TITLE, "%s - %ld"},
    {IDS_COMPILING_COLUMN_LABELS, "Compiling column labels %d%%"},
    {IDS_COMPILING_ROW_LABELS, "Compiling row labels %d%%"},
    {IDS_UPDATE_FAILED,
     "An error has occurred. Zorvane for Excel is unable to update the crosstab."},
    {IDS_ZVQUERY_FORMULA, "=ZVQuery(GetWB(), \"%s\", \"%s\", \"%s\", \"%s\", \"%s\")"},
    {IDS_FIND_PARENT, "Unable to open the parent cube. Do you want to find it yourself?"},
    {IDS_SUBCUBE_NOT_SYNCHRONISED,
     "Could not update the sub-cube. It will be opened but will not be synchronized."},
    {IDS_STRUCTURE_DIFFERS,
     "The structure of %s differs from %s. The update may cause loss of information. Do you "
     "want to proceed?"},
    {IDS_INCOMPLETE_PARENTAGE_SUBSET, "Incomplete Parentage Subset"},
    {IDS_INCOMPLETE_FIND_SUBSET, "Incomplete Find Subset"},
    {IDS_INCOMPLETE_ADVANCED_SUBSET, "Incomplete Advanced Subset"},
    {IDS_INCOMPLETE_SUBSET, "Incomplete subset (type unknown)"},
    {IDS_RANK, "Rank"},
    {IDS_ZVQUERY_LOCAL_FORMULA, "=ZVQuery(GetWB()%s \"%s\"%s \"%s\"%s \"%s\"%s \"%s\"%s \"%s\")"},
    {IDS_TOO_FEW_DIMENSIONS, "The cube has only one dimension; a crosstab needs at least two."},
};

}  // namespace

const win::ModuleState kNodesModule("ZVXNodes", kStrings);

std::string NodesString(NODES_STRING_ID id) {
  // The switch has to be a named local: a temporary would be gone before LoadString runs.
  win::ModuleStateSwitch module(kNodesModule);
  return win::LoadString(id);
}

std::string FormatNodesString(NODES_STRING_ID id, std::initializer_list<std::string_view> args) {
  return FormatLiteral(NodesString(id), args);
}
