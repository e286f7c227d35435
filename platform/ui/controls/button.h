// Push buttons, check boxes and radio buttons. Setting a check by code is silent.
#pragma once

#include "ui/wnd.h"

namespace ui {

class CButton : public CWnd {
public:
  int GetCheck() const;
  void SetCheck(int check);
  UINT GetButtonStyle() const { return GetStyle() & BS_TYPEMASK; }
  void SetButtonStyle(UINT style) { ModifyStyle(BS_TYPEMASK, style & BS_TYPEMASK); }
};

}  // namespace ui
