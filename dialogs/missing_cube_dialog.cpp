#include "dialogs/missing_cube_dialog.h"

#include "common/zvds_wrappers.h"
#include "dialogs/dialogs_module.h"
#include "ui/messages.h"

namespace {

// Every "&" doubled, so that the text shows it rather than underlining the next letter.
std::string Literal(const std::string& text) {
  std::string shown;
  for (char c : text) {
    shown += c;
    if (c == '&') shown += '&';
  }
  return shown;
}

// The message with the connection in place of its "%s", taken literally.
std::string MissingCubeMessage(const std::string& connection) {
  std::string message = DlgsString(IDS_MISSING_CUBE);
  const std::size_t at = message.find("%s");
  if (at != std::string::npos) message.replace(at, 2, Literal(connection));
  return message;
}

}  // namespace

DMissingCube::DMissingCube(CSettings* settings, std::string connection, bool flag, ui::CWnd* parent)
    : HelpDialog(settings, IDD, parent),
      m_strMissing(connection),
      m_strConnection(std::move(connection)),
      m_bFlag(flag) {
  MapControl(ui::EN_CHANGE, IDC_CONNECTION, [this] { OnChangeEditConnectionString(); });
  MapCommand(IDC_BROWSE, [this] { OnBrowse(); });
}

ui::BOOL DMissingCube::OnInitDialog() {
  HelpDialog::OnInitDialog();
  SetDlgItemText(IDC_CONNECTION, m_strConnection);
  SetDlgItemText(IDC_MESSAGE, MissingCubeMessage(m_strMissing));
  EnableOk(false);
  return ui::TRUE;
}

void DMissingCube::EnableOk(bool enable) { GetDlgItem(ui::IDOK)->EnableWindow(enable); }

void DMissingCube::OnChangeEditConnectionString() { EnableOk(true); }

void DMissingCube::OnBrowse() {
  const std::uint16_t status = GetConnectionStringFromZVDS(m_strConnection, m_bFlag, m_hWnd);
  // The text first: its change notice enables OK, which the browse's outcome then decides.
  SetDlgItemText(IDC_CONNECTION, m_strConnection);
  EnableOk(status == 0 && !m_strConnection.empty() && m_strConnection != m_strMissing);
}

void DMissingCube::OnOK() {
  m_strConnection = GetDlgItemText(IDC_CONNECTION);
  EndDialog(ui::IDOK);
}
