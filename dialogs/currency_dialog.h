// The display currency of one or more measures of a cube, set through the data server; the
// crosstab is brought up to date after a change.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "dialogs/custom_list.h"
#include "dialogs/help_dialog.h"
#include "ui/controls/list_box.h"

class CSheetManager;
class ZVDSCategory;
class ZVDSCube;

class DCurrency : public HelpDialog {
public:
  enum { IDD = 525 };
  // Controls.
  enum { kApply = 1201, kCurrencyList = 1202, kMeasuresList = 1203, kDefault = 1204 };

  // The sheet manager may be null; neither it nor the cube is owned.
  DCurrency(CSettings* settings, ZVDSCube* cube, CSheetManager* sheet, ui::CWnd* parent);

  ui::BOOL OnInitDialog() override;
  void OnOK() override;

  // Whether the chosen currency was set for every selected measure.
  bool ApplySettings();

private:
  std::uint16_t FillMeasuresList();
  void FillCurrencyList();
  void OnSelchangeListMeasures();
  void OnCurrencySelChange();
  void OnApply();
  void OnDefault();

  std::vector<ZVDSCategory*> SelectedMeasures() const;
  // The currency id of the selected row; none without a selected row.
  std::optional<std::uint32_t> SelectedCurrency() const;
  // The data server's default currency, 0 when it does not answer.
  std::uint32_t ServerDefaultCurrency() const;
  // Only the row of that currency selected; none when no row has it.
  void SelectCurrencyRow(std::uint32_t currency_id);
  void Enable(int id, bool enable);

  ZVDSCube* m_pCube;
  CSheetManager* m_pSheet;
  ui::CListBox m_Measures;
  CCustomList m_Currencies;
};
