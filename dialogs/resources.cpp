/*
 * Passes the joined template texts to the ui layer under one library name.
 */
#include "dialogs/resources.h"

#include "ui/resource_file.h"

namespace dialogs {

void EnterResources() { ui::EnterLibraryResources("ZVXDlgs", ResourceText()); }

}  // namespace dialogs
