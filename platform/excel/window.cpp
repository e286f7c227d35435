/*
 * Exposes a window object whose DisplayGridlines property reads and writes the worksheet's own
 * setting, keeping no copy.
 */
#include "excel/window.h"

#include "excel/dispids.h"

namespace excel {

Window::Window(Worksheet& sheet) : ExcelObject("Window", sheet.GetVersion()), sheet_(&sheet) {
  Property("DisplayGridlines", dispid::kDisplayGridlines, ole::OfType<ole::VT_BOOL>,
           [this] { return sheet_->DisplayGridlines(); },
           [this](bool on) { sheet_->SetDisplayGridlines(on); });
}

}  // namespace excel
