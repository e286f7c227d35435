/*
 * Moves the drill-through options between the settings and the page's controls. The members start
 * from the settings, DoDataExchange carries them to and from the controls, and the getters hand
 * out what was last read.
 */
#include "dialogs/drill_through_prefs_page.h"

#include "dialogs/dialogs_module.h"
#include "dialogs/settings.h"
#include "ui/data_exchange.h"
#include "ui/messages.h"

DDrillThroughPrefs::DDrillThroughPrefs(CSettings* settings, ui::CWnd*)
    : COptionPage(settings, IDD),
      m_bUseNewReportLoc(settings->GetUseNewReportLoc()),
      m_bDeleteLog(settings->GetDeleteLog()),
      m_strNewReportLoc(settings->GetNewReportLoc()) {
  MapControl(ui::BN_CLICKED, IDC_USE_NEW_REPORT_LOC, [this] { OnUseNewReportLoc(); });
}

ui::BOOL DDrillThroughPrefs::OnInitDialog() {
  COptionPage::OnInitDialog();
  m_editNewReportLoc.AttachToDialogItem(IDC_NEW_REPORT_LOC, this);
  m_editNewReportLoc.SetBrowseMode(CFolderBrowseEdit::kShellMode);
  m_editNewReportLoc.SetTitle(DlgsString(IDS_FOLDER_TITLE));
  EnableLocation();
  return ui::TRUE;
}

void DDrillThroughPrefs::OnUseNewReportLoc() {
  // Reads the box into m_bUseNewReportLoc first; EnableLocation looks at the member, which would
  // otherwise still hold the state before the click.
  UpdateData(true);
  EnableLocation();
}

void DDrillThroughPrefs::EnableLocation() {
  GetDlgItem(IDC_NEW_REPORT_LOC_LABEL)->EnableWindow(m_bUseNewReportLoc != 0);
  // The edit passes its own enabling on to the "..." button, so the button needs no call here.
  GetDlgItem(IDC_NEW_REPORT_LOC)->EnableWindow(m_bUseNewReportLoc != 0);
}

void DDrillThroughPrefs::DoDataExchange(ui::CDataExchange* exchange) {
  ui::DDX_Check(exchange, IDC_USE_NEW_REPORT_LOC, m_bUseNewReportLoc);
  ui::DDX_Text(exchange, IDC_NEW_REPORT_LOC, m_strNewReportLoc);
  ui::DDX_Check(exchange, IDC_DELETE_LOG, m_bDeleteLog);
}
