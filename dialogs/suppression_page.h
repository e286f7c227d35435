// The Suppression page of the options sheet: which values suppress rows and columns.
#pragma once

#include "dialogs/option_page.h"

// Holds the page's own copy of the four choices, so edits stay in the page until a caller reads
// them.
class DSuppression : public COptionPage {
public:
  enum { IDD = 512 };
  // These numbers must match the check boxes of dialog template 512.
  enum {
    IDC_ZERO_VALUES = 1048,
    IDC_DIVIDE_BY_ZERO = 1049,
    IDC_MISSING_VALUES = 1050,
    IDC_OVERFLOW_VALUES = 1051,
  };

  explicit DSuppression(CSettings* settings);

  void DoDataExchange(ui::CDataExchange* exchange) override;

  // The getters answer the members, not the boxes, so a click shows here only after a data
  // exchange that saves.
  bool GetZeroValues() const { return m_bZeroValues; }
  bool GetDivideByZero() const { return m_bDivideByZero; }
  bool GetMissingValues() const { return m_bMissingValues; }
  bool GetOverflowValues() const { return m_bOverflowValues; }

private:
  // Kept as int because DDX_Check exchanges an int check state; the getters turn any nonzero state
  // into true.
  int m_bZeroValues;
  int m_bDivideByZero;
  int m_bMissingValues;
  int m_bOverflowValues;
};
