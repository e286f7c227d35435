/*
 * Enters the module's resource text under the name ZVNavigator.
 */
#include "navigator/navigator_resources.h"

#include "ui/resource_file.h"

namespace zvnavigator {

void EnterResources() { ui::EnterLibraryResources("ZVNavigator", ResourceText()); }

}  // namespace zvnavigator
