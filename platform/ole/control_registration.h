// The platform's registration of in-process controls, their property pages and type libraries
// under HKEY_CLASSES_ROOT, and the table of in-process control classes that containers create by
// class identifier. A control module calls these from its self-registration; what they write is
// the platform's standard set, enough for a container to find the class, its ProgID, its type
// library and its threading model.
#pragma once

#include <cstdint>
#include <string>

#include "ole/class_registry.h"
#include "ole/guid.h"

namespace ole {

struct ControlClassRegistration {
  std::string module;  // the module's file name, InprocServer32
  CLSID clsid;
  std::string versioned_prog_id;
  std::string type_name;
  std::uint32_t flags = 0;  // afxRegInsertable | afxRegApartmentThreading
  std::uint32_t misc_status = 0;
  Guid libid;
  std::uint16_t major = 1;
  std::uint16_t minor = 0;
};

inline constexpr std::uint32_t afxRegInsertable = 0x0001;
inline constexpr std::uint32_t afxRegApartmentThreading = 0x0002;

// Each answers whether every key could be written (or removed).
bool AfxOleRegisterControlClass(const ControlClassRegistration& control);
bool AfxOleRegisterPropertyPageClass(const std::string& module, const CLSID& clsid,
                                     const std::string& name);
// Removes the class's key and its versioned ProgID's key with everything below them; a key that
// is not there counts as removed.
bool AfxOleUnregisterClass(const CLSID& clsid, const std::string& versioned_prog_id);
bool AfxOleRegisterTypeLib(const Guid& libid, const std::string& help_string,
                           const std::string& module);
bool AfxOleUnregisterTypeLib(const Guid& libid, std::uint16_t major, std::uint16_t minor);

// Deletes the key and its whole subtree; true when it is gone afterwards.
bool DeleteRegistryTree(const std::string& path);

}  // namespace ole
