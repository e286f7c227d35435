// The property page of every control: an automation object that a container makes by the page's
// class identifier and shows as a page of the control's properties dialog. Each module has one,
// over the module's own template 200 and titled by its string 200 "General"; the template holds
// only a static text, and the page exchanges no property.
#pragma once

#include "ole/dispatch_object.h"
#include "ui/property_sheet.h"

// The platform's property page of a control: the page a container's properties dialog shows.
class COlePropertyPage : public ole::DispatchObject, public ui::CPropertyPage {
protected:
  COlePropertyPage(int template_id, int caption_id) : CPropertyPage(template_id, caption_id) {}
};

// Made by the module's page factory, which makes the module current first: the template and the
// caption are the module's.
class CControlPropPage : public COlePropertyPage {
public:
  static constexpr int IDD = 200;
  static constexpr int IDS_CAPTION = 200;

  CControlPropPage() : COlePropertyPage(IDD, IDS_CAPTION) {}
};
