// The navigator control's module: its class, self-registration and the class factory that makes
// the control by class identifier.
#pragma once

#include <cstdint>
#include <string>

#include "ole/guid.h"
#include "ole/hresult.h"

namespace zvnavigator {

const ole::CLSID& Clsid();
ole::HRESULT DllRegisterServer();
ole::HRESULT DllUnregisterServer();

}  // namespace zvnavigator

// A string of the navigator module's own table (the status bar's formats, the save prompt, the
// toolbar's title and tips); empty for an id it does not have.
std::string LoadNavigatorString(std::uint32_t id);
