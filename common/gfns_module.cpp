/*
 * Ties each string id to its text in one constant table and builds the library's module state over
 * it.
 */
#include "common/gfns_module.h"

namespace {

constexpr win::StringResource kStrings[] = {
    {IDS_GFNS_NA, "n/a"},
    {IDS_GFNS_DIV_ZERO, "/0"},
    {IDS_GFNS_OVERFLOW, "overflow"},
    {IDS_GFNS_NOT_AUTHORIZED, "not authorized"},
    {IDS_GFNS_ERROR, "error"},
    {IDS_GFNS_ZERO, "0"},
};

}  // namespace

const win::ModuleState kGFnsModule("ZVXGFns", kStrings);
