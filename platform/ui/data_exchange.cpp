/*
 * Moves values between a dialog's members and its controls, in the direction that
 * m_bSaveAndValidate gives: true reads the controls, false fills them. The DDX functions first
 * pass through PrepareCtrl, directly or by their own lookup, except DDX_Control, which only
 * attaches a wrapper. PrepareCtrl remembers the control, and Fail uses that memory to put the
 * focus back before it throws. A range or length check must therefore directly follow the exchange
 * of the value it checks.
 */
#include "ui/data_exchange.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <vector>

#include "ui/messages.h"
#include "ui/window_api.h"
#include "ui/window_table.h"
#include "ui/wnd.h"
#include "win/modal.h"

namespace ui {

namespace {

// Blanks around a number are allowed, as the platform's parse allows them.
std::optional<std::int32_t> ParseInt(const std::string& text) {
  const std::size_t start = text.find_first_not_of(" \t");
  const std::size_t end = text.find_last_not_of(" \t");
  if (start == std::string::npos) return std::nullopt;
  const char* first = text.data() + start;
  // from_chars accepts a minus sign but no plus, so a leading plus is stepped over here.
  if (*first == '+') ++first;
  std::int32_t value = 0;
  const auto [stop, error] = std::from_chars(first, text.data() + end + 1, value);
  // The whole trimmed text must be the number: " +12 " gives 12, while "12a" stops at the "a" and
  // is refused, as is a number too large for 32 bits.
  if (error != std::errc() || stop != text.data() + end + 1) return std::nullopt;
  return value;
}

// The C locale's number, as the class library reads it whatever the user's locale.
std::optional<double> ParseDouble(const std::string& text) {
  const std::size_t start = text.find_first_not_of(" \t");
  const std::size_t end = text.find_last_not_of(" \t");
  if (start == std::string::npos) return std::nullopt;
  const char* first = text.data() + start;
  if (*first == '+') ++first;
  double value = 0;
  const auto [stop, error] = std::from_chars(first, text.data() + end + 1, value);
  if (error != std::errc() || stop != text.data() + end + 1) return std::nullopt;
  return value;
}

}  // namespace

HWND CDataExchange::PrepareCtrl(int id) {
  last_control_ = GetDlgItem(m_pDlgWnd->m_hWnd, id);
  return last_control_;
}

void CDataExchange::Fail(const std::string& message) {
  win::AfxMessageBox(message, win::MB_OK | win::MB_ICONEXCLAMATION);
  if (last_control_ != kNoWindow) SetFocus(last_control_);
  // Throwing skips the rest of the dialog's exchange; members already saved before it keep their
  // new values.
  throw DataExchangeFailure{};
}

void DDX_Text(CDataExchange* exchange, int id, std::string& value) {
  const HWND control = exchange->PrepareCtrl(id);
  if (exchange->m_bSaveAndValidate)
    value = GetWindowText(control);
  else
    SetWindowText(control, value);
}

void DDX_Text(CDataExchange* exchange, int id, std::int32_t& value) {
  const HWND control = exchange->PrepareCtrl(id);
  if (!exchange->m_bSaveAndValidate) {
    SetWindowText(control, std::to_string(value));
    return;
  }
  const std::optional<std::int32_t> parsed = ParseInt(GetWindowText(control));
  // Fail does not return, so `value` keeps its old number when the text does not parse.
  if (!parsed) exchange->Fail("Please enter an integer.");
  value = *parsed;
}

void DDX_Text(CDataExchange* exchange, int id, double& value) {
  const HWND control = exchange->PrepareCtrl(id);
  if (!exchange->m_bSaveAndValidate) {
    // Room enough for 15 digits with sign, point and an exponent such as "e-308", 22 characters at
    // most.
    char text[32];
    const auto written =
        std::to_chars(text, text + sizeof text, value, std::chars_format::general, 15);
    SetWindowText(control, std::string(text, written.ptr));
    return;
  }
  const std::optional<double> parsed = ParseDouble(GetWindowText(control));
  if (!parsed) exchange->Fail("Please enter a number.");
  value = *parsed;
}

void DDX_Check(CDataExchange* exchange, int id, int& value) {
  auto* button = FindState<ButtonState>(exchange->PrepareCtrl(id));
  if (!button) return;
  if (exchange->m_bSaveAndValidate)
    value = button->check;
  else
    button->check = value;
}

// The group runs from the first button through its later siblings until one with WS_GROUP starts
// the next group. The first is exempt from that test, as it may bear the style itself. On loading,
// value 1 in a group of three buttons checks the second and clears the others; -1 clears them all.
void DDX_Radio(CDataExchange* exchange, int id, int& value) {
  const HWND first = exchange->PrepareCtrl(id);
  const std::vector<HWND> siblings = GetChildren(GetParent(first));
  auto it = std::find(siblings.begin(), siblings.end(), first);
  if (exchange->m_bSaveAndValidate) value = -1;
  for (int index = 0; it != siblings.end(); ++it, ++index) {
    if (index > 0 && (GetStyle(*it) & WS_GROUP)) break;
    auto* button = FindState<ButtonState>(*it);
    if (!button) continue;
    if (!exchange->m_bSaveAndValidate)
      button->check = index == value ? BST_CHECKED : BST_UNCHECKED;
    else if (button->check == BST_CHECKED)
      value = index;
  }
}

void DDX_CBIndex(CDataExchange* exchange, int id, int& index) {
  auto* list = FindState<ListState>(exchange->PrepareCtrl(id));
  if (!list) return;
  // An index outside the list, such as 3 among three items, loads as -1, no selection.
  if (exchange->m_bSaveAndValidate)
    index = list->selection;
  else
    list->selection = index >= 0 && index < static_cast<int>(list->items.size()) ? index : -1;
}

void DDX_Control(CDataExchange* exchange, int id, CWnd& control) {
  // Exchanges run again on each load and save, so a wrapper that already has a window is left as
  // it is.
  if (control.m_hWnd == kNoWindow) control.SubclassDlgItem(id, exchange->m_pDlgWnd);
}

void DDV_MinMaxInt(CDataExchange* exchange, std::int32_t value, std::int32_t min,
                   std::int32_t max) {
  // Both bounds are allowed values, and nothing is checked while loading.
  if (!exchange->m_bSaveAndValidate || (value >= min && value <= max)) return;
  exchange->Fail("Please enter an integer between " + std::to_string(min) + " and " +
                 std::to_string(max) + ".");
}

void DDV_MaxChars(CDataExchange* exchange, const std::string& value, int count) {
  // The length is counted in bytes, and exactly `count` of them still passes.
  if (!exchange->m_bSaveAndValidate || static_cast<int>(value.size()) <= count) return;
  exchange->Fail("Please enter no more than " + std::to_string(count) + " characters.");
}

}  // namespace ui
