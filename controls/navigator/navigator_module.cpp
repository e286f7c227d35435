/*
 * Binds the navigator's string table, its registration traits and the makers of its control and
 * property page into one module object. Module holds that object as a function-local static, and
 * the class identifier and the two registration calls are read through it. The initialisation of
 * kLoaded calls Module, so the object exists from load on. LoadNavigatorString goes straight to
 * the string table instead.
 */
#include "navigator/navigator_module.h"

#include "common/control_module.h"
#include "navigator/navigator_ctrl.h"
#include "navigator/navigator_resources.h"

namespace {

// Tool texts start with a newline, so the part ahead of it is empty and the tip follows it.
constexpr win::StringResource kStrings[] = {
    {IDS_TYPE_NAME, "Valtrane Zorvane for Excel Navigator"},
    {IDS_PAGE_NAME, "ZVNavigator Property Page"},
    {200, "General"},
    {203, "Error while registering ZVXL Navigator: failed to connect to HKEY_CLASSES_ROOT."},
    {204,
     "Error while registering ZVXL Navigator control: failed to create registry entry in "
     "HKEY_CLASSES_ROOT."},
    {201, "%ld rows x %ld columns"},
    {32774, "%s"},
    {32775, "Zorvane for Excel Toolbar"},
    {32776, "Do you want to save the changes that you have made to the report?"},
    {32777, "Zorvane for Excel"},
    {32800, "\nFind in Cube Subset"},
    {32801, "\nParentage Subset"},
    {32802, "\nAdvanced Subset"},
    {32805, "\nUndo"},
    {32807, "\nSwap Rows and Columns"},
    {32808, "\nRank"},
    {32809, "\nDrill Down to Lowest Level"},
    {32810, "\nPlace in Current Worksheet"},
    {32813, "\nHelp"},
    {32854, "\nPlace in New Worksheet"},
    {32856, "\nWhat's This"},
};
// Defined ahead of kLoaded because statics of one source file are initialised in order of
// definition, and Module passes this object on.
const win::ModuleState kNavigatorStrings("ZVNavigator", kStrings);

// Values are matched to fields by position, so their order counts. 203 and 204 are also the ids of
// the registration errors in kStrings.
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
                                         true,
                                         &zvnavigator::ResourceText};

// The factories are there from the module's load, as the platform's module lists its factories.
[[maybe_unused]] const ControlModule& kLoaded = zvnavigator::Module();

}  // namespace

namespace zvnavigator {

const ControlModule& Module() {
  // Built at the first call and shared by later ones; each factory call makes a new object.
  static const ControlModule module(
      kTraits, kNavigatorStrings, [] { return ole::DispatchPtr(ole::MakeRef<CZVNavigatorCtrl>()); },
      [] { return ole::DispatchPtr(ole::MakeRef<CZVNavigatorPropPage>()); });
  return module;
}

const ole::CLSID& Clsid() { return Module().Clsid(); }
ole::HRESULT DllRegisterServer() { return Module().DllRegisterServer(); }
ole::HRESULT DllUnregisterServer() { return Module().DllUnregisterServer(); }

}  // namespace zvnavigator

std::string LoadNavigatorString(std::uint32_t id) {
  // The lookup gives null for an unknown id, which becomes an empty string here.
  const std::string* text = kNavigatorStrings.FindString(id);
  return text ? *text : std::string();
}
