#include "navigator/navigator_module.h"

#include "common/control_module.h"

namespace {

constexpr win::StringResource kStrings[] = {
    {IDS_TYPE_NAME, "Valtrane Zorvane for Excel Navigator"},
    {IDS_PAGE_NAME, "ZVNavigator Property Page"},
    {200, "General"},
    {203, "Error while registering ZVXL Navigator: failed to connect to HKEY_CLASSES_ROOT."},
    {204,
     "Error while registering ZVXL Navigator control: failed to create registry entry in "
     "HKEY_CLASSES_ROOT."},
};
const win::ModuleState kNavigatorStrings("ZVNavigator", kStrings);

constexpr ControlModuleTraits kTraits = {"ZVNavigator.ocx",
                                         "12A8",
                                         "11D6",
                                         "ValtraneZVXNavigator.ZVNavigatorCtrl.Mvr1",
                                         "ValtraneZVXNavigator.ZVNavigatorCtrl",
                                         "{1DF22002-C801-11D2-8B85-00A0C9421C6F}",
                                         "ZVNavigator ActiveX Control module",
                                         "{1DF22006-C801-11D2-8B85-00A0C9421C6F}",
                                         "ZVNAVIGATOR.ZVNavigatorPropPage.1",
                                         0x20491,
                                         203,
                                         204,
                                         true};

const ControlModule& Module() {
  // The control class joins here when it is built; until then the factory makes nothing.
  static const ControlModule module(kTraits, kNavigatorStrings, [] { return ole::DispatchPtr(); });
  return module;
}

// The factory is there from the module's load, as the platform's module lists its factories.
[[maybe_unused]] const ControlModule& kLoaded = Module();

}  // namespace

namespace zvnavigator {

const ole::CLSID& Clsid() { return Module().Clsid(); }
ole::HRESULT DllRegisterServer() { return Module().DllRegisterServer(); }
ole::HRESULT DllUnregisterServer() { return Module().DllUnregisterServer(); }

}  // namespace zvnavigator
