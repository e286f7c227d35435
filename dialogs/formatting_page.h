// The Formatting page of the options sheet: the worksheet's formatting and the navigator's default
// column width, shown in average characters of the message font and stored in twips.
#pragma once

#include "dialogs/option_page.h"
#include "ui/controls/spin_button.h"

// A column width in twips as average characters of that width in pixels, and back; one average
// width serves both ways, so a width shown and accepted unchanged stays what it was.
double ColumnWidthInCharacters(double twips, double average_char_width);
double ColumnWidthInTwips(double characters, double average_char_width);

class DFormatting : public COptionPage {
public:
  enum { IDD = 21851 };
  enum {
    IDC_FORMAT_MEASURES = 1037,
    IDC_FORMAT_BORDERS = 1036,
    IDC_INDENT = 1053,
    IDC_BOLD_DRILL_CUE = 1058,
    IDC_COLUMN_WIDTH = 1026,
    IDC_COLUMN_WIDTH_SPIN = 1028,
  };

  explicit DFormatting(CSettings* settings);

  ui::BOOL OnInitDialog() override;
  void OnOK() override;
  void DoDataExchange(ui::CDataExchange* exchange) override;

  bool GetFormatMeasures() const { return m_bFormatMeasures; }
  bool GetFormatCrosstabBorders() const { return m_bFormatBorders; }
  bool GetIndent() const { return m_bIndent; }
  bool GetBoldDrillCue() const { return m_bBoldDrillCue; }
  // Twips.
  float GetColWidth() const { return m_fColWidth; }

private:
  // The width of an average character of the message font, in pixels.
  static double AverageCharWidth();
  void OnDeltaPos(int delta);
  void OnChangeColumnWidth();
  void ShowColumnWidth(double characters);

  int m_bFormatMeasures;
  int m_bFormatBorders;
  int m_bIndent;
  int m_bBoldDrillCue;
  float m_fColWidth;
  ui::CSpinButtonCtrl m_spinWidth;
};
