// The flyout menu's module: its class, self-registration and the class factory that makes the
// control by class identifier.
#pragma once

#include "ole/guid.h"
#include "ole/hresult.h"

namespace zvflyout {

const ole::CLSID& Clsid();
ole::HRESULT DllRegisterServer();
ole::HRESULT DllUnregisterServer();

}  // namespace zvflyout
