/*
 * Keeps m_nChoice in step with the radio buttons: a click on either runs UpdateData, which reads
 * the checked button's position through DoDataExchange.
 */
#include "dialogs/delete_subset_dialog.h"

#include "ui/data_exchange.h"
#include "ui/messages.h"

DDeleteSubset::DDeleteSubset(CSettings* settings, ui::CWnd* parent)
    : HelpDialog(settings, IDD, parent) {
  MapControl(ui::BN_CLICKED, IDC_DELETE, [this] { OnChoice(); });
  MapControl(ui::BN_CLICKED, IDC_BREAK, [this] { OnChoice(); });
}

void DDeleteSubset::OnChoice() { UpdateData(true); }

void DDeleteSubset::DoDataExchange(ui::CDataExchange* exchange) {
  ui::DDX_Radio(exchange, IDC_DELETE, m_nChoice);
}
