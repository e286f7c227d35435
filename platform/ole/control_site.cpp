/*
 * Makes the object, then its window; control is assigned only after both succeed, so a failure
 * drops the local reference and leaves the caller's pointer as it was.
 */
#include "ole/control_site.h"

namespace ole {

HRESULT CreateControl(const CLSID& clsid, win::HWND parent, std::string_view name, int id,
                      const ControlPlace& place, DispatchPtr& control) {
  DispatchPtr object;
  if (const HRESULT created = CoCreateInstance(clsid, object); FAILED(created)) return created;
  auto* site = dynamic_cast<ControlWindowSite*>(object.Get());
  if (!site) return E_NOINTERFACE;
  if (!site->CreateControlWindow(parent, name, id, place)) return E_FAIL;
  control = std::move(object);
  return S_OK;
}

}  // namespace ole
