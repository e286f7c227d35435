/*
 * Keeps a process-wide table of class factories and makes objects through it. A request first
 * looks for a live factory of the class; if there is none, the command line under the class's
 * LocalServer32 key goes to the host's starter and the table is searched once more. The starter
 * must therefore have the class registered by the time it returns. ProgIDs are resolved from the
 * registry alone, apart from the table.
 */
#include "ole/class_registry.h"

#include <map>
#include <new>
#include <optional>

#include "win/exception.h"
#include "win/registry.h"

namespace ole {

namespace {

struct Registration {
  CLSID clsid;
  ClassFactory factory;
  ClassUse use;
  bool used = false;  // a single-use factory that has made its object serves no one else
};

// The map keeps its entries in place, so the pointer FindServing gives stays good while a factory
// registers further classes.
struct ClassRegistry {
  std::map<std::uint32_t, Registration> registrations;  // by cookie
  std::uint32_t next_cookie = 1;
  ServerStarter starter;
};

ClassRegistry& Registry() {
  static ClassRegistry registry;
  return registry;
}

// Goes in cookie order, so the oldest unused factory serves. With single-use factories under
// cookies 1 and 2 for one class, the first request takes 1, the second 2, and the third finds none
// and starts a server.
Registration* FindServing(const CLSID& clsid) {
  for (auto& [cookie, registration] : Registry().registrations)
    if (registration.clsid == clsid && !registration.used) return &registration;
  return nullptr;
}

// The default value of HKEY_CLASSES_ROOT\<path>, when the key exists.
std::optional<std::string> ClassesRootText(const std::string& path) {
  char text[1024];
  std::int32_t size = sizeof text;
  if (win::RegQueryValue(win::HKEY_CLASSES_ROOT, path.c_str(), text, &size) != win::ERROR_SUCCESS)
    return std::nullopt;
  return std::string(text);
}

HRESULT Make(Registration& registration, DispatchPtr& object) {
  try {
    object = registration.factory();
  } catch (const win::MemoryException&) {
    return E_OUTOFMEMORY;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (const win::PlatformException&) {
    return E_FAIL;
  }
  if (!object) return E_FAIL;
  // Marked only once an object exists, so a failed attempt leaves a single-use factory ready for
  // the next request.
  if (registration.use == ClassUse::SingleUse) registration.used = true;
  return S_OK;
}

HRESULT StartServer(const CLSID& clsid) {
  const auto server = ClassesRootText("CLSID\\" + clsid.ToString() + "\\LocalServer32");
  if (!server) return REGDB_E_CLASSNOTREG;
  const ServerStarter& starter = Registry().starter;
  if (!starter || FAILED(starter(clsid, *server + " /Embedding"))) return CO_E_SERVER_EXEC_FAILURE;
  return S_OK;
}

}  // namespace

HRESULT CoRegisterClassObject(const CLSID& clsid, ClassFactory factory, ClassUse use,
                              std::uint32_t& cookie) {
  if (!factory) return E_INVALIDARG;
  ClassRegistry& registry = Registry();
  cookie = registry.next_cookie++;
  registry.registrations.emplace(cookie, Registration{clsid, std::move(factory), use});
  return S_OK;
}

HRESULT CoRevokeClassObject(std::uint32_t cookie) {
  return Registry().registrations.erase(cookie) ? S_OK : E_INVALIDARG;
}

HRESULT CoCreateInstance(const CLSID& clsid, DispatchPtr& object) {
  if (Registration* registration = FindServing(clsid)) return Make(*registration, object);
  if (const HRESULT started = StartServer(clsid); FAILED(started)) return started;
  Registration* registration = FindServing(clsid);
  return registration ? Make(*registration, object) : CO_E_SERVER_EXEC_FAILURE;
}

HRESULT CLSIDFromProgID(std::string_view prog_id, CLSID& clsid) {
  const std::string name(prog_id);
  auto text = ClassesRootText(name + "\\CLSID");
  if (!text) {
    // A version-independent ProgID names its current version; that one holds the CLSID.
    const auto current = ClassesRootText(name + "\\CurVer");
    if (current) text = ClassesRootText(*current + "\\CLSID");
  }
  // Text that does not parse as an identifier gives the same CO_E_CLASSSTRING as a missing key,
  // and clsid stays as it was.
  const auto parsed = text ? Guid::Parse(*text) : std::nullopt;
  if (!parsed) return CO_E_CLASSSTRING;
  clsid = *parsed;
  return S_OK;
}

void SetServerStarter(ServerStarter starter) { Registry().starter = std::move(starter); }

}  // namespace ole
