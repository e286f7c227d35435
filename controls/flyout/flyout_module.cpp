/*
 * Describes the flyout menu's module in a traits record and a string table, and hands both to one
 * ControlModule with the factories for the control and its page. Module builds that object on its
 * first call and returns the same one afterwards, and the functions at the end forward to it.
 */
#include "flyout/flyout_module.h"

#include "common/control_module.h"
#include "flyout/flyout_ctrl.h"

namespace {

// Ids 201 and 202 must match the two error ids in kTraits, and 200 is the caption CControlPropPage
// asks for.
constexpr win::StringResource kStrings[] = {
    {IDS_TYPE_NAME, "Valtrane Zorvane for Excel Flyout Control"},
    {IDS_PAGE_NAME, "ZVFlyout Property Page"},
    {200, "General"},
    {201, "Error while registering ZVXL Flyout control: failed to connect to HKEY_CLASSES_ROOT."},
    {202,
     "Error while registering ZVXL Flyout control: failed to create registry entry in "
     "HKEY_CLASSES_ROOT."},
};
// ControlModule keeps a reference to this object. It must stay declared above kLoaded, whose
// initialiser calls Module, because objects in one file are initialised in order of declaration.
const win::ModuleState kFlyoutStrings("ZVFlyout", kStrings);

constexpr ControlModuleTraits kTraits = {"ZVFlyout.ocx",
                                         "12A7",
                                         "11D4",
                                         "ValtraneZVXFlyout.ZVFlyoutCtrl.Mvr1",
                                         "ValtraneZVXFlyout.ZVFlyoutCtrl",
                                         "{4B92CD92-C5B4-11D2-8B84-00A0C9421C6F}",
                                         "ZVFlyout ActiveX Control module",
                                         "{4B92CD96-C5B4-11D2-8B84-00A0C9421C6F}",
                                         "ZVFLYOUT.ZVFlyoutPropPage.1",
                                         0x20191,
                                         201,
                                         202,
                                         false,
                                         &zvflyout::ResourceText};

// The factories are there from the module's load, as the platform's module lists its factories.
[[maybe_unused]] const ControlModule& kLoaded = zvflyout::Module();

}  // namespace

namespace zvflyout {

const ControlModule& Module() {
  static const ControlModule module(
      kTraits, kFlyoutStrings, [] { return ole::DispatchPtr(ole::MakeRef<CZVFlyoutCtrl>()); },
      [] { return ole::DispatchPtr(ole::MakeRef<CZVFlyoutPropPage>()); });
  return module;
}

const ole::CLSID& Clsid() { return Module().Clsid(); }
ole::HRESULT DllRegisterServer() { return Module().DllRegisterServer(); }
ole::HRESULT DllUnregisterServer() { return Module().DllUnregisterServer(); }

}  // namespace zvflyout
