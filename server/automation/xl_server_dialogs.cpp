#include "server/automation/xl_server_dialogs.h"

#include "server/automation/zvxlsrv_app.h"
#include "win/modal.h"

using win::AskDialog;

std::string RunMissingCubeDialog(const std::string& location, bool /*server_client*/) {
  return AskDialog("DMissingCube") == win::IDCANCEL ? std::string() : location;
}

std::int32_t RunCubeConnectionsDialog(const std::vector<CWorkbookCube*>& /*cubes*/,
                                      const std::string& /*workbook_name*/,
                                      const std::string& /*sheet_name*/) {
  return AskDialog("DCubeConnections");
}

void RunPreferencesDialog() { AskDialog("DPreferences"); }

std::int32_t RunOverWriteWarning(const std::string& /*question*/) {
  // The preference turns the warning off: the dialog then agrees without showing itself.
  CSettings* settings = ServerApp().GetSettings();
  if (settings && !settings->GetAlertBeforeOverwrite()) return win::IDOK;
  return AskDialog("DOverWriteWarning") == win::IDOK ? win::IDOK : win::IDCANCEL;
}

void RunExplainDialog(const std::string& /*filter*/, const std::string& /*cell*/,
                      const std::string& /*currency*/, CWorkbookCube* /*cube*/) {
  AskDialog("DExplain");
}
