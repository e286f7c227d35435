// Dialog data exchange: a dialog's DoDataExchange moves values between its members and its
// controls (loading when the dialog opens, saving and validating on OK). A value that does not
// parse or lies out of range is told in a message box, the focus goes to its control, and the
// exchange fails, leaving the dialog open.
#pragma once

#include <cstdint>
#include <string>

#include "ui/types.h"

namespace ui {

class CWnd;

class CDataExchange {
public:
  CDataExchange(CWnd* dialog, bool save) : m_bSaveAndValidate(save), m_pDlgWnd(dialog) {}

  // The control the next values belong to; its failure focuses it.
  HWND PrepareCtrl(int id);
  // Tells the person, focuses the last control prepared and ends the exchange (throws).
  [[noreturn]] void Fail(const std::string& message);

  bool m_bSaveAndValidate;
  CWnd* m_pDlgWnd;

private:
  HWND last_control_ = kNoWindow;
};

// Thrown by Fail; UpdateData catches it.
struct DataExchangeFailure {};

void DDX_Text(CDataExchange* exchange, int id, std::string& value);
void DDX_Text(CDataExchange* exchange, int id, std::int32_t& value);
// Written with up to 15 significant digits; read in the C locale ("2.5" whatever the user's).
void DDX_Text(CDataExchange* exchange, int id, double& value);
void DDX_Check(CDataExchange* exchange, int id, int& value);
// The index of the checked button of the group that starts at `id`; -1 for none.
void DDX_Radio(CDataExchange* exchange, int id, int& value);
void DDX_CBIndex(CDataExchange* exchange, int id, int& index);
// Attaches the wrapper to the control the first time the dialog's data are loaded.
void DDX_Control(CDataExchange* exchange, int id, CWnd& control);

void DDV_MinMaxInt(CDataExchange* exchange, std::int32_t value, std::int32_t min, std::int32_t max);
void DDV_MaxChars(CDataExchange* exchange, const std::string& value, int count);

}  // namespace ui
