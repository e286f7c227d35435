// The navigator control's module: its class, self-registration and the class factories that
// make the control and its property page by class identifier.
#pragma once

#include <cstdint>
#include <string>

#include "common/control_prop_page.h"
#include "ole/guid.h"
#include "ole/hresult.h"

class ControlModule;

// The navigator control's property page.
class CZVNavigatorPropPage final : public CControlPropPage {};

namespace zvnavigator {

const ControlModule& Module();
const ole::CLSID& Clsid();
ole::HRESULT DllRegisterServer();
ole::HRESULT DllUnregisterServer();

}  // namespace zvnavigator

// A string of the navigator module's own table (the status bar's formats, the save prompt, the
// toolbar's title and tips); empty for an id it does not have.
std::string LoadNavigatorString(std::uint32_t id);
