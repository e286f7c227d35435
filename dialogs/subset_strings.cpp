/*
 * Pairs the subset dialogs' string numbers with their texts and hands the table to a module state
 * object constructed during static initialization.
 */
#include "dialogs/subset_strings.h"

#include "win/module_state.h"

namespace {

// The numbers must agree with SubsetString. Texts 26 to 31 keep the order its comment lists, since
// only 26 and 28 have names there. Text 32 takes a long and then two strings, as in "10 Largest
// values of Sales".
constexpr win::StringResource kStrings[] = {
    {21, "Primary"},
    {24, "Largest"},
    {25, "Smallest"},
    {26, "greater than"},
    {27, "less than"},
    {28, "between"},
    {29, "greater than or equal"},
    {30, "less than or equal"},
    {31, "equals"},
    {32, "%ld %s values of %s"},
    {33, "%s %s %s and %s"},
    {44, "None"},
    {52, "Zorvane for Excel"},
    {53,
     "The Value Restriction is used by one or more other Advanced Subsets. It cannot be "
     "removed."},
    {55, "A value in the range is invalid."},
    {56, "Cancel"},
    {57, "OK"},
    {58, "Save Su&bset"},
    {59,
     "Removing this Value Restriction will delete it from this Advanced Subset. Are you sure "
     "you want to remove this Value Restriction?"},
};

const win::ModuleState kSubsetStrings("ZVXDlgs", kStrings, win::ModuleRole::ChainedLibrary);

}  // namespace
