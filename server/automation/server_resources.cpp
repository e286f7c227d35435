/*
 * Enters the program's compiled-in dialog templates under the module name ZVXLSrv.
 */
#include "server/automation/server_resources.h"

#include "ui/resource_file.h"

namespace server {

void EnterResources() { ui::EnterLibraryResources("ZVXLSrv", ResourceText()); }

}  // namespace server
