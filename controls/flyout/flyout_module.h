// The flyout menu's module: its class, self-registration and the class factories that make the
// control and its property page by class identifier.
#pragma once

#include <string_view>

#include "common/control_prop_page.h"
#include "ole/guid.h"
#include "ole/hresult.h"

class ControlModule;

// The flyout menu's property page.
class CZVFlyoutPropPage final : public CControlPropPage {};

namespace zvflyout {

const ControlModule& Module();
const ole::CLSID& Clsid();
ole::HRESULT DllRegisterServer();
ole::HRESULT DllUnregisterServer();
// The texts of the module's resources folder: its property page's template.
std::string_view ResourceText();

}  // namespace zvflyout
