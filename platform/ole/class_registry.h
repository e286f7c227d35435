// Creating automation objects by class identifier or ProgID. A server process registers a class
// factory for each of its classes when it starts; a client creates objects through it:
//
//   RegisterClassObject(kXLServerClsid, [] { return DispatchPtr(MakeRef<XLServer>()); },
//                       ClassUse::MultipleUse, cookie);
//   CLSIDFromProgID("ValtraneZVXLSrv.Application", clsid);  // through the registry
//   CoCreateInstance(clsid, object);
//
// A multiple-use factory serves every request from the process that registered it. A single-use
// factory serves one object: the next request for its class needs a new server process, which is
// started through the class's LocalServer32 command line and the starter a host has set (none is
// ever started otherwise).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "ole/dispatch.h"
#include "ole/guid.h"
#include "ole/hresult.h"

namespace ole {

enum class ClassUse { SingleUse, MultipleUse };

// Makes one object with its first reference; a null answer or a thrown platform exception means
// the object could not be made.
using ClassFactory = std::function<DispatchPtr()>;

// Starts a server for the class with the given command line ("<LocalServer32> /Embedding"); the
// server registers its factories while starting. Answers S_OK when it started.
using ServerStarter = std::function<HRESULT(const CLSID& clsid, const std::string& command_line)>;

// Answers a cookie for CoRevokeClassObject. E_INVALIDARG for an empty factory.
HRESULT CoRegisterClassObject(const CLSID& clsid, ClassFactory factory, ClassUse use,
                              std::uint32_t& cookie);
// E_INVALIDARG for a cookie that names no registration.
HRESULT CoRevokeClassObject(std::uint32_t cookie);

// A live factory for the class makes the object; without one, a class whose LocalServer32 is
// registered is started and asked again. REGDB_E_CLASSNOTREG when the class is neither registered
// here nor in the registry, CO_E_SERVER_EXEC_FAILURE when its server could not be started or did
// not register the class, E_OUTOFMEMORY or E_FAIL when the factory failed.
HRESULT CoCreateInstance(const CLSID& clsid, DispatchPtr& object);

// HKEY_CLASSES_ROOT\<ProgID>\CLSID, or through HKEY_CLASSES_ROOT\<ProgID>\CurVer the CLSID of the
// version the ProgID currently stands for. CO_E_CLASSSTRING when the ProgID is not registered.
HRESULT CLSIDFromProgID(std::string_view prog_id, CLSID& clsid);

// The host's way of starting a new server process; empty: none is started.
void SetServerStarter(ServerStarter starter);

}  // namespace ole
