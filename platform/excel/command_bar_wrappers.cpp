/*
 * Turns typed C++ calls into dispatch calls on command bar objects and wraps the object answered
 * in its own type, so a caller can go from a bar to its controls, into a popup and back up.
 * Properties go through the base class helpers, methods through InvokeHelper with their arguments
 * in the order the member declares them. Nothing is cached here, so a count or an index is read
 * anew with each call.
 */
#include "excel/command_bar_wrappers.h"

#include "excel/dispids.h"

namespace excel {

using namespace ole;

XlCommandBarControls XlCommandBar::Controls() {
  return XlCommandBarControls(GetObject(dispid::kBarControls));
}

// Arguments count by position: the missing ones keep the tag in third place and leave the other
// criteria open, and the closing true takes the search into popups.
XlCommandBarControl XlCommandBar::FindControl(const std::string& tag) {
  return XlCommandBarControl(ObjectOf(
      InvokeHelper(dispid::kBarFindControl, DISPATCH_METHOD, VT_VARIANT, Variant::Missing(),
                   Variant::Missing(), tag, Variant::Missing(), Variant::Bool(true))));
}

std::int32_t XlCommandBar::Index() { return GetProperty(dispid::kBarIndex, VT_I4).AsI4(); }

DispatchPtr XlCommandBar::Parent() { return GetObject(dispid::kBarParent); }

XlCommandBarControl XlCommandBarControls::Add(std::int32_t type, Variant parameter,
                                              std::int32_t before) {
  // Positions count from 1, so 0 or less becomes a missing argument, which appends the control; 3
  // is passed on as 3.
  const Variant position = before > 0 ? Variant(before) : Variant::Missing();
  return XlCommandBarControl(ObjectOf(
      InvokeHelper(dispid::kControlsAdd, DISPATCH_METHOD, VT_VARIANT, type, Variant::Missing(),
                   std::move(parameter), position, Variant::Bool(false))));
}

std::int32_t XlCommandBarControls::Count() {
  return GetProperty(dispid::kControlsCount, VT_I4).AsI4();
}

XlCommandBarControl XlCommandBarControls::Item(std::int32_t index) {
  return XlCommandBarControl(ObjectOf(InvokeHelper(
      dispid::kControlsItem, DISPATCH_METHOD | DISPATCH_PROPERTYGET, VT_VARIANT, index)));
}

void XlCommandBarControl::SetBeginGroup(bool on) {
  SetProperty(dispid::kControlBeginGroup, Variant::Bool(on));
}
void XlCommandBarControl::SetCaption(const std::string& caption) {
  SetText(dispid::kControlCaption, caption);
}
void XlCommandBarControl::Delete() {
  InvokeHelper(dispid::kControlDelete, DISPATCH_METHOD, VT_EMPTY, Variant::Bool(false));
}
void XlCommandBarControl::SetDescriptionText(const std::string& text) {
  SetText(dispid::kControlDescriptionText, text);
}
void XlCommandBarControl::SetEnabled(bool on) {
  SetProperty(dispid::kControlEnabled, Variant::Bool(on));
}
std::int32_t XlCommandBarControl::Index() {
  return GetProperty(dispid::kControlIndex, VT_I4).AsI4();
}
void XlCommandBarControl::SetOnAction(const std::string& macro) {
  SetText(dispid::kControlOnAction, macro);
}
XlCommandBar XlCommandBarControl::Parent() {
  return XlCommandBar(GetObject(dispid::kControlParent));
}
std::string XlCommandBarControl::Tag() { return GetText(dispid::kControlTag); }
void XlCommandBarControl::SetTag(const std::string& tag) { SetText(dispid::kControlTag, tag); }
XlCommandBarControls XlCommandBarControl::Controls() {
  return XlCommandBarControls(GetObject(dispid::kPopupControls));
}

}  // namespace excel
