// Typed wrappers over the command bars of Excel 97 and 2000, calling their members by dispatch
// identifier as the wrappers of the spreadsheet's own objects do. The command bars belong to the
// library that both versions share, so the wrappers take no version of their own.
#pragma once

#include <cstdint>
#include <string>

#include "excel/wrappers.h"

namespace excel {

class XlCommandBarControl;
class XlCommandBarControls;

class XlCommandBar : public XlObject {
public:
  explicit XlCommandBar(ole::DispatchPtr bar) : XlObject(std::move(bar), Version::kExcel97) {}

  XlCommandBarControls Controls();
  // The first control with that tag, searching popups too; null for none.
  XlCommandBarControl FindControl(const std::string& tag);
  // Raises once the bar is gone, which is how a deleted bar shows.
  std::int32_t Index();
  // The popup control that owns a popup's bar.
  ole::DispatchPtr Parent();
};

class XlCommandBarControls : public XlObject {
public:
  explicit XlCommandBarControls(ole::DispatchPtr controls)
      : XlObject(std::move(controls), Version::kExcel97) {}

  // A new control of the type carrying the parameter text (may be left out), before the position
  // (0: at the end); never temporary.
  XlCommandBarControl Add(std::int32_t type, ole::Variant parameter = ole::Variant::Missing(),
                          std::int32_t before = 0);
  std::int32_t Count();
  XlCommandBarControl Item(std::int32_t index);
};

class XlCommandBarControl : public XlObject {
public:
  explicit XlCommandBarControl(ole::DispatchPtr control)
      : XlObject(std::move(control), Version::kExcel97) {}

  void SetBeginGroup(bool on);
  void SetCaption(const std::string& caption);
  // Removes the control for good (not temporary).
  void Delete();
  void SetDescriptionText(const std::string& text);
  void SetEnabled(bool on);
  std::int32_t Index();
  void SetOnAction(const std::string& macro);
  // The bar that holds the control.
  XlCommandBar Parent();
  std::string Tag();
  void SetTag(const std::string& tag);
  // A popup's own controls.
  XlCommandBarControls Controls();
};

}  // namespace excel
