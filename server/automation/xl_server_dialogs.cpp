/*
 * Wraps each modal dialog in one blocking call: the dialog is built on the stack, run, and its
 * outcome read from it before it goes out of scope. Callers therefore get plain strings, button
 * codes or a target pointer and never see a dialog class. Cubes arrive as raw pointers and are not
 * held here, so the caller must keep them alive until the call returns, since a nested request may
 * purge cubes while a prompt is up.
 */
#include "server/automation/xl_server_dialogs.h"

#include "dialogs/cube_connections_dialog.h"
#include "dialogs/drill_through_dialog.h"
#include "dialogs/explain_dialog.h"
#include "dialogs/missing_cube_dialog.h"
#include "dialogs/overwrite_warning_dialog.h"
#include "dialogs/preferences.h"
#include "dialogs/zvxl_file_dialog.h"
#include "server/automation/zvxlsrv_app.h"
#include "server/excel/workbook_cube.h"
#include "ui/file_dialog.h"
#include "ui/wnd.h"
#include "win/modal.h"

namespace {

ui::CWnd* MainWindow() { return ui::CWnd::FromHandle(win::MainWindow()); }

}  // namespace

std::string RunMissingCubeDialog(const std::string& location, bool server_client) {
  DMissingCube dialog(ServerApp().GetSettings(), location, server_client, MainWindow());
  // Only Cancel gives the empty answer; after any other button the dialog's connection string is
  // returned.
  if (dialog.DoModal() == win::IDCANCEL) return std::string();
  std::string connection;
  dialog.GetConnectionString(connection);
  return connection;
}

std::string RunSaveAsDialog(const std::string& file_name, const std::string& filter) {
  // Long names, an existing folder, asked before a file is replaced, no read-only box.
  constexpr std::uint32_t kFlags = 0x200806;
  ZVXLFileDialog dialog(false, "zvx", file_name, filter, kFlags, MainWindow());
  if (dialog.DoModal() != win::IDOK) return std::string();
  return dialog.GetTrueFileName();
}

std::int32_t RunCubeConnectionsDialog(const std::vector<CWorkbookCube*>& cubes,
                                      const std::string& workbook_name,
                                      const std::string& sheet_name) {
  const std::vector<ZVDSCube*> shown(cubes.begin(), cubes.end());
  // The overwrite warning is handed over as a callback, so the dialog can ask it without depending
  // on the server.
  DCubeConnections dialog(shown, ServerApp().GetSettings(), "Default", workbook_name, sheet_name,
                          MainWindow(), RunOverWriteWarning);
  return dialog.DoModal();
}

void RunPreferencesDialog() {
  DPreferences preferences(ServerApp().GetSettings(), nullptr);
  preferences.DoModal(0);
}

std::int32_t RunOverWriteWarning(const std::string& question) {
  DOverWriteWarning dialog(ServerApp().GetSettings(), question, MainWindow());
  // Any answer but OK counts as a refusal, so callers see just two values.
  return dialog.DoModal() == win::IDOK ? win::IDOK : win::IDCANCEL;
}

void RunExplainDialog(const std::string& filter, const std::string& cell,
                      const std::string& currency, CWorkbookCube* cube) {
  DExplain dialog(ServerApp().GetSettings(), filter, cell, currency, cube, MainWindow());
  dialog.DoModal();
}

CDrillTarget* RunDrillThroughChooser(const std::vector<CDrillTarget*>& targets) {
  DDrillThrough dialog(ServerApp().GetSettings(), targets, MainWindow());
  dialog.DoModal();
  return dialog.GetSelectedTarget();
}

std::string RunLocateFileDialog(const std::string& file, const std::string& filter) {
  ui::CFileDialog dialog(true, {}, file, ui::OFN_HIDEREADONLY, filter, MainWindow());
  dialog.m_ofn.lpstrTitle = "Locate a specific file";
  // Cancel returns the name unchanged, so a caller cannot tell it from choosing the same file
  // again.
  return dialog.DoModal() == ui::IDOK ? dialog.GetPathName() : file;
}
