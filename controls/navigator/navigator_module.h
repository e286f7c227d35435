// The navigator control's module: its class, self-registration and the class factory that makes
// the control by class identifier.
#pragma once

#include "ole/guid.h"
#include "ole/hresult.h"

namespace zvnavigator {

const ole::CLSID& Clsid();
ole::HRESULT DllRegisterServer();
ole::HRESULT DllUnregisterServer();

}  // namespace zvnavigator
