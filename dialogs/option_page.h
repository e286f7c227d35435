// The base of the options sheet's pages: a help-aware page that shows only its sheet's OK and
// Cancel buttons.
#pragma once

#include "dialogs/help_property_page.h"

class COptionPage : public HelpPropertyPage {
public:
  COptionPage(CSettings* settings, int template_id);

  // Lays out the sheet's buttons, then loads the page's data.
  ui::BOOL OnInitDialog() override;
};
