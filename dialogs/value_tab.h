// The "Value" page of the advanced subset dialog: the sheet's value restrictions, of which the
// subset selects one or none.
#pragma once

#include "dialogs/advanced_page.h"
#include "ui/controls/list_box.h"

class CAdvSetDefinition;

class DValueTab : public DAdvancedPage {
public:
  static constexpr int IDD = 522;

  DValueTab(DAdvanced* owner, CSettings* settings);

  void FillValueTab(CAdvSetDefinition* definition);
  // Selects the definition's value restriction again.
  void Update(const CAdvSetDefinition& definition);
  void SetEnabled(bool on) override;

protected:
  void DoDataExchange(ui::CDataExchange* exchange) override;

private:
  void OnSelchangeValueCombo();
  void OnValueBtnRemove();
  void UpdateButtons();

  ui::CComboBox m_ValueCombo;
};
