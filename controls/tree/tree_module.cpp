/*
 * Describes the tree control's ActiveX module and holds its one ControlModule object. The traits,
 * the string table and two factories, one for the control and one for its property page, go into
 * that object. The class id and the registration calls are passed on to it, so they all work from
 * the same traits.
 */
#include "tree/tree_module.h"

#include "common/control_module.h"
#include "tree/tree_ctrl.h"

namespace {

constexpr win::StringResource kStrings[] = {
    {IDS_TYPE_NAME, "Valtrane Zorvane for Excel Tree Control"},
    {IDS_PAGE_NAME, "ZVTree Property Page"},
    {200, "General"},
    {201, "Error while registering ZVXL Tree control: failed to connect to HKEY_CLASSES_ROOT."},
    {202,
     "Error while registering ZVXL Tree control: failed to create registry entry in "
     "HKEY_CLASSES_ROOT."},
};
const win::ModuleState kTreeStrings("ZVTree", kStrings);

// 201 and 202 are also the ids of the registration errors in kStrings; change them together.
constexpr ControlModuleTraits kTraits = {"ZVTree.ocx",
                                         "12A7",
                                         "11D3",
                                         "ValtraneZVXTree.ZVTreeCtrl.Mvr1",
                                         "ValtraneZVXTree.ZVTreeCtrl",
                                         "{EA4F8C76-C67B-11D2-B434-00A0C94215AD}",
                                         "ZVTree ActiveX Control module",
                                         "{EA4F8C7A-C67B-11D2-B434-00A0C94215AD}",
                                         "ZVTREE.ZVTreePropPage.1",
                                         0x20191,
                                         201,
                                         202,
                                         false,
                                         &zvtree::ResourceText};

// The factories are there from the module's load, as the platform's module lists its factories.
[[maybe_unused]] const ControlModule& kLoaded = zvtree::Module();

}  // namespace

namespace zvtree {

const ControlModule& Module() {
  // Built once, on the first call. kLoaded makes that call while the globals are set up, so it
  // must stay below kTreeStrings, which is passed in here.
  static const ControlModule module(
      kTraits, kTreeStrings, [] { return ole::DispatchPtr(ole::MakeRef<CZVTreeCtrl>()); },
      [] { return ole::DispatchPtr(ole::MakeRef<CZVTreePropPage>()); });
  return module;
}

const ole::CLSID& Clsid() { return Module().Clsid(); }
ole::HRESULT DllRegisterServer() { return Module().DllRegisterServer(); }
ole::HRESULT DllUnregisterServer() { return Module().DllUnregisterServer(); }

}  // namespace zvtree
