/*
 * Supplies the line control's module: its strings, its registration data, and factories for the
 * control and its property page. Module() builds one ControlModule on first use, and the three
 * functions below it forward to that object. kLoaded makes the first call while the binary's
 * statics are initialised, so the module exists without waiting for a caller.
 */
#include "line/line_module.h"

#include "common/control_module.h"
#include "line/line_ctrl.h"

namespace {

constexpr win::StringResource kStrings[] = {
    {IDS_TYPE_NAME, "Valtrane Zorvane for Excel Line Control"},
    {IDS_PAGE_NAME, "ZVLine Property Page"},
    {200, "General"},
    {201, "Error while registering ZVXL Line control: failed to connect to HKEY_CLASSES_ROOT."},
    {202,
     "Error while registering ZVXL Line control: failed to create registry entry in "
     "HKEY_CLASSES_ROOT."},
};
// Defined above kLoaded, whose initialiser hands it to the module; statics of one file are
// initialised from top to bottom.
const win::ModuleState kLineStrings("ZVLine", kStrings);

// Filled by position. The values 201 and 202 are also the ids of the two registration errors in
// kStrings.
constexpr ControlModuleTraits kTraits = {"ZVLine.ocx",
                                         "12A7",
                                         "11D5",
                                         "ValtraneZVXLine.ZVLineCtrl.Mvr1",
                                         "ValtraneZVXLine.ZVLineCtrl",
                                         "{CA516DA2-C65F-11D2-8B84-00A0C9421C6F}",
                                         "ZVLine ActiveX Control module",
                                         "{CA516DA6-C65F-11D2-8B84-00A0C9421C6F}",
                                         "ZVLINE.ZVLinePropPage.1",
                                         0x20191,
                                         201,
                                         202,
                                         false,
                                         &zvline::ResourceText};

// The factories are there from the module's load, as the platform's module lists its factories.
[[maybe_unused]] const ControlModule& kLoaded = zvline::Module();

}  // namespace

namespace zvline {

const ControlModule& Module() {
  // A function-local static is built once, at the first call, even with several threads. Each
  // factory call makes a new object.
  static const ControlModule module(
      kTraits, kLineStrings, [] { return ole::DispatchPtr(ole::MakeRef<CZVLineCtrl>()); },
      [] { return ole::DispatchPtr(ole::MakeRef<CZVLinePropPage>()); });
  return module;
}

const ole::CLSID& Clsid() { return Module().Clsid(); }
ole::HRESULT DllRegisterServer() { return Module().DllRegisterServer(); }
ole::HRESULT DllUnregisterServer() { return Module().DllUnregisterServer(); }

}  // namespace zvline
