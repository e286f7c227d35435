// The base of the library's dialogs: context help from the settings' help file, and the main
// window repainted where the dialog was when it moves.
#pragma once

#include <string_view>

#include "ui/dialog.h"

class CSettings;

class HelpDialog : public ui::CDialog {
public:
  explicit HelpDialog(CSettings* settings);
  HelpDialog(CSettings* settings, std::string_view template_name, ui::CWnd* parent);
  HelpDialog(CSettings* settings, int template_id, ui::CWnd* parent);

  ui::BOOL OnInitDialog() override;

protected:
  ui::BOOL OnHelpInfo(const ui::HELPINFO* info);
  void OnHelpClick();
  void OnMove();
  void OnPaint();

  CSettings* m_pSettings;

private:
  void MapHelpMessages();
};
