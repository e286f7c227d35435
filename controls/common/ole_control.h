// The base of every control: an automation object (its dispatch interface) that is also its own
// window, and fires its events into the container's sink. The container creates it by class
// identifier, which makes the window as a child (or popup) with the id the container gives.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "ole/control_site.h"
#include "ole/dispatch_object.h"
#include "ole/event_source.h"
#include "ui/wnd.h"

class COleControl : public ole::DispatchObject,
                    public ole::ControlWindowSite,
                    public ole::ConnectionPointContainer,
                    public ui::CWnd {
public:
  bool CreateControlWindow(win::HWND parent, std::string_view name, int id,
                           const ole::ControlPlace& place) override;
  win::HWND ControlWindow() const override { return m_hWnd; }

  // The container connects its sink here.
  ole::EventSource& Events() override { return events_; }

  bool IsModified() const { return modified_; }

  // The classes of the pages of the control's properties dialog, which a container creates.
  std::vector<ole::CLSID> GetPages() const { return {property_page_}; }

protected:
  // The class name of the control's windows, and the class of its one property page.
  COleControl(std::string_view window_class, const ole::CLSID& property_page)
      : window_class_(window_class), property_page_(property_page) {}

  // The window's class and styles; a control made as a popup (a menu) changes them.
  virtual ui::CreateParams WindowParams(win::HWND parent, std::string_view name, int id,
                                        const ole::ControlPlace& place) const;
  // After the window exists.
  virtual void OnControlCreated() {}

  void FireEvent(ole::DISPID dispid, std::initializer_list<ole::Variant> args) {
    events_.Fire(dispid, args);
  }
  void SetModifiedFlag() { modified_ = true; }

private:
  std::string window_class_;
  ole::CLSID property_page_;
  ole::EventSource events_;
  bool modified_ = false;
};
