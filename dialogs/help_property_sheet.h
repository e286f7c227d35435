// The base of the library's property sheets: the title bar's context-help button, context help
// from the settings' help file, the main window repainted where the sheet was when it moves, and
// the layout of the sheet's buttons.
#pragma once

#include <string>

#include "ui/property_sheet.h"

class CSettings;

class HelpPropertySheet : public ui::CPropertySheet {
public:
  // Flags of MoveSheetButtons: the buttons to show.
  static constexpr unsigned kShowOk = 1;
  static constexpr unsigned kShowApply = 2;
  static constexpr unsigned kShowCancel = 4;

  explicit HelpPropertySheet(CSettings* settings);
  HelpPropertySheet(CSettings* settings, ui::UINT caption_id, ui::CWnd* parent = nullptr,
                    int select_page = 0);
  HelpPropertySheet(CSettings* settings, std::string caption, ui::CWnd* parent = nullptr,
                    int select_page = 0);

  // A wizard's buttons, or else the sheet's own as MoveSheetButtons lays them out.
  void MoveButtons(unsigned flags);
  // Shows the flagged buttons from the right edge: Apply, then Cancel, then OK; Help is hidden.
  void MoveSheetButtons(unsigned flags);
  void MoveWizardButtons();
  // Hides Help and moves OK, Cancel and Apply right so that Apply takes its place.
  void HideHelpButton();

protected:
  ui::BOOL OnHelpInfo(const ui::HELPINFO* info);
  void OnHelpClick();
  void OnMove();

  CSettings* m_pSettings;

private:
  void MapHelpMessages();
};
