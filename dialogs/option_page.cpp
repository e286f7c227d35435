/*
 * Trims the sheet's buttons each time a page is initialised; under any other kind of parent the
 * cast gives null and they stay untouched.
 */
#include "dialogs/option_page.h"

#include "dialogs/help_property_sheet.h"

COptionPage::COptionPage(CSettings* settings, int template_id)
    : HelpPropertyPage(settings, template_id) {}

ui::BOOL COptionPage::OnInitDialog() {
  if (auto* sheet = dynamic_cast<HelpPropertySheet*>(GetParent()))
    sheet->MoveButtons(HelpPropertySheet::kShowOk | HelpPropertySheet::kShowCancel);
  HelpPropertyPage::OnInitDialog();
  return ui::TRUE;
}
