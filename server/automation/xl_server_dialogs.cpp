#include "server/automation/xl_server_dialogs.h"

#include "dialogs/missing_cube_dialog.h"
#include "dialogs/overwrite_warning_dialog.h"
#include "dialogs/preferences.h"
#include "server/automation/zvxlsrv_app.h"
#include "ui/wnd.h"
#include "win/modal.h"

using win::AskDialog;

namespace {

ui::CWnd* MainWindow() { return ui::CWnd::FromHandle(win::MainWindow()); }

}  // namespace

std::string RunMissingCubeDialog(const std::string& location, bool server_client) {
  DMissingCube dialog(ServerApp().GetSettings(), location, server_client, MainWindow());
  if (dialog.DoModal() == win::IDCANCEL) return std::string();
  std::string connection;
  dialog.GetConnectionString(connection);
  return connection;
}

std::int32_t RunCubeConnectionsDialog(const std::vector<CWorkbookCube*>& /*cubes*/,
                                      const std::string& /*workbook_name*/,
                                      const std::string& /*sheet_name*/) {
  return AskDialog("DCubeConnections");
}

void RunPreferencesDialog() {
  DPreferences preferences(ServerApp().GetSettings(), nullptr);
  preferences.DoModal(0);
}

std::int32_t RunOverWriteWarning(const std::string& question) {
  DOverWriteWarning dialog(ServerApp().GetSettings(), question, MainWindow());
  return dialog.DoModal() == win::IDOK ? win::IDOK : win::IDCANCEL;
}

void RunExplainDialog(const std::string& /*filter*/, const std::string& /*cell*/,
                      const std::string& /*currency*/, CWorkbookCube* /*cube*/) {
  AskDialog("DExplain");
}
