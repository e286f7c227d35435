// Restrict By Value: edits one value restriction, the largest or smallest N members or those
// whose values compare with one or two numbers, for a measure read at chosen categories of the
// other dimensions.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dialogs/help_dialog.h"
#include "ui/controls/edit.h"
#include "ui/controls/list_box.h"
#include "ui/controls/spin_button.h"

class CValueSetDefinition;
class ZVDSCategory;

class DRestrictValue : public HelpDialog {
public:
  static constexpr int IDD = 523;

  // `category` is a category of the subset's dimension.
  DRestrictValue(CSettings* settings, ZVDSCategory* category, CValueSetDefinition* definition,
                 ui::CWnd* parent);

  ui::BOOL OnInitDialog() override;
  void OnOK() override;

protected:
  void DoDataExchange(ui::CDataExchange* exchange) override;

private:
  bool FillMeasureCombo(ZVDSCategory* category, const ZVDSCategory* selected);
  void FillDimensionSettings(const std::vector<ZVDSCategory*>& categories);
  void SetCurSelection();
  void OnRestrictRadio();
  void SetStateOnRadioChange();
  void ShowSecondNumber(bool show);
  void OnSelchangeLimitCombo();
  void OnSelchangeContext();
  void OnRestrictBtnEdit();
  // The kind, values and title the controls give; false (and a box told) when N is not above 0.
  bool WriteDefinition();

  ui::CComboBox m_RankCombo;
  ui::CComboBox m_LimitCombo;
  ui::CListBox m_ContextList;
  ui::CComboBox m_MeasureCombo;
  ui::CSpinButtonCtrl m_Spin;
  ui::CEdit m_CountEdit;
  int m_nRadio = -1;
  std::int32_t m_nCount = 10;
  double m_dFirst = 1000.0;
  double m_dSecond = 2000.0;
  ZVDSCategory* m_pDimensionRoot;
  CValueSetDefinition* m_pDefinition;
  std::vector<ZVDSCategory*> m_Settings;
};

namespace dialogs {
// A whole number within 32 bits with "%d"; any other with "%f" less the zeros that end its
// fraction. Always in the C locale: titles are stored and must read back alike.
std::string DbleToString(double x);
}  // namespace dialogs
