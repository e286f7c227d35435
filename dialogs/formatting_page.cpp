/*
 * Edits the worksheet formatting switches and one column width. The constructor copies the
 * settings into members, OnInitDialog shows them, and OnOK reads the controls back into the
 * members for the caller to fetch; the settings object is not written here. The check boxes travel
 * through DoDataExchange, while the width is converted between twips and average characters on its
 * own path. The edit's text is the working value of the width, which the spin and OnOK both parse
 * afresh.
 */
#include "dialogs/formatting_page.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "dialogs/settings.h"
#include "ui/data_exchange.h"
#include "ui/messages.h"
#include "ui/metrics.h"

namespace {

constexpr double kTwipsPerInch = 1440.0;
// Below half an inch a stored width counts as unset (-1 among them).
constexpr double kLeastInches = 0.5;
// In twips, about 0.69 inch, so it passes the kLeastInches test itself.
constexpr float kUnsetWidth = 1000.0f;
constexpr double kSpinStep = 0.5;

}  // namespace

// Twips to inches to pixels to characters: at 96 pixels per inch and 6 pixels per character, 1440
// twips are 16 characters.
double ColumnWidthInCharacters(double twips, double average_char_width) {
  return twips / kTwipsPerInch * ui::kPixelsPerInch / average_char_width;
}

double ColumnWidthInTwips(double characters, double average_char_width) {
  return average_char_width * characters * kTwipsPerInch / ui::kPixelsPerInch;
}

DFormatting::DFormatting(CSettings* settings)
    : COptionPage(settings, IDD),
      m_bFormatMeasures(settings->GetFormatMeasures()),
      m_bFormatBorders(settings->GetFormatBorders()),
      m_bIndent(settings->GetIndentCategories()),
      m_bBoldDrillCue(settings->GetBoldDrillCues()),
      m_fColWidth(static_cast<float>(settings->GetColumnWidth())) {
  MapNotify(ui::UDN_DELTAPOS, IDC_COLUMN_WIDTH_SPIN, [this](ui::NMHDR& header) {
    OnDeltaPos(reinterpret_cast<ui::NMUPDOWN&>(header).iDelta);
    return ui::LRESULT{1};  // the edit's number moves, not the spin's position
  });
  MapControl(ui::EN_CHANGE, IDC_COLUMN_WIDTH, [this] { OnChangeColumnWidth(); });
}

double DFormatting::AverageCharWidth() {
  // The extent of the ten digits, as an average; never truncated to whole pixels.
  return ui::GetTextExtent("0123456789").cx / 10.0;
}

ui::BOOL DFormatting::OnInitDialog() {
  m_spinWidth.SubclassDlgItem(IDC_COLUMN_WIDTH_SPIN, this);
  m_spinWidth.SetRange32(1, 1000);
  m_spinWidth.SetBuddy(GetDlgItem(IDC_COLUMN_WIDTH));
  // 720 twips are exactly half an inch and stay; 719 become 1000.
  if (m_fColWidth / kTwipsPerInch < kLeastInches) m_fColWidth = kUnsetWidth;
  COptionPage::OnInitDialog();
  ShowColumnWidth(ColumnWidthInCharacters(m_fColWidth, AverageCharWidth()));
  return ui::TRUE;
}

void DFormatting::ShowColumnWidth(double characters) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", characters);
  SetDlgItemText(IDC_COLUMN_WIDTH, text);
}

void DFormatting::OnOK() {
  // Saves the check boxes only; the width is not part of the exchange.
  UpdateData(true);
  const double characters = std::atof(GetDlgItemText(IDC_COLUMN_WIDTH).c_str());
  m_fColWidth = static_cast<float>(ColumnWidthInTwips(characters, AverageCharWidth()));
}

void DFormatting::OnDeltaPos(int delta) {
  if (delta != 1 && delta != -1) return;
  const double number = std::atof(GetDlgItemText(IDC_COLUMN_WIDTH).c_str()) + delta * kSpinStep;
  // Stepping down from 1.2 gives 0.7, which is shown as 1.0.
  ShowColumnWidth(std::max(number, 1.0));
}

// Setting the text raises the change notice again, but 1.0 passes the test, so it ends there. An
// emptied edit parses as 0 and becomes 1.0 at once.
void DFormatting::OnChangeColumnWidth() {
  // Not above 0, and not a number at all.
  if (!(std::atof(GetDlgItemText(IDC_COLUMN_WIDTH).c_str()) > 0))
    SetDlgItemText(IDC_COLUMN_WIDTH, "1.0");
}

void DFormatting::DoDataExchange(ui::CDataExchange* exchange) {
  ui::DDX_Check(exchange, IDC_FORMAT_MEASURES, m_bFormatMeasures);
  ui::DDX_Check(exchange, IDC_FORMAT_BORDERS, m_bFormatBorders);
  ui::DDX_Check(exchange, IDC_INDENT, m_bIndent);
  ui::DDX_Check(exchange, IDC_BOLD_DRILL_CUE, m_bBoldDrillCue);
}
