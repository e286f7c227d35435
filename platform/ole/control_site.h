// What a container asks of an in-process control beyond its dispatch interface: a second
// interface of the same object, and the control's window, made as a child of the container with
// an id. Containers create controls by class identifier through the class registry.
#pragma once

#include <cstdint>
#include <string_view>

#include "ole/class_registry.h"
#include "ole/dispatch.h"
#include "win/types.h"

namespace ole {

// Another interface of the object, asked for by its class: null when the object does not
// implement it. The answer counts a reference, as the platform's query for an interface does.
template <class Interface>
Ref<Interface> QueryInterface(const DispatchPtr& object) {
  return Ref<Interface>(dynamic_cast<Interface*>(object.Get()));
}

struct ControlPlace {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
};

// The interface an in-process control offers its container for making its window.
class ControlWindowSite {
public:
  // Makes the control's window under `parent` with the window name and id; false when it could
  // not be made (no such parent).
  virtual bool CreateControlWindow(win::HWND parent, std::string_view name, int id,
                                   const ControlPlace& place) = 0;
  virtual win::HWND ControlWindow() const = 0;

protected:
  ~ControlWindowSite() = default;
};

// Creates the control of the class and its window. REGDB_E_CLASSNOTREG for an unknown class,
// E_NOINTERFACE for an object that is no control, E_FAIL when the window could not be made.
HRESULT CreateControl(const CLSID& clsid, win::HWND parent, std::string_view name, int id,
                      const ControlPlace& place, DispatchPtr& control);

}  // namespace ole
