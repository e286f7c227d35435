/*
 * Writes and removes keys under HKEY_CLASSES_ROOT for control classes, property pages and type
 * libraries. Registration goes through WriteDefaults, which stops at the first key it cannot write
 * and leaves those before it in place. Removal goes through DeleteRegistryTree, which works from
 * the leaves up and goes on to the other branches after a failure.
 */
#include "ole/control_registration.h"

#include <initializer_list>
#include <utility>
#include <vector>

#include "win/registry.h"

namespace ole {

namespace {

using KeyValue = std::pair<std::string, std::string>;

bool WriteDefaults(std::initializer_list<KeyValue> keys) {
  for (const auto& [path, value] : keys)
    if (win::WriteRegistryText(win::HKEY_CLASSES_ROOT, path, "", value) != win::ERROR_SUCCESS)
      return false;
  return true;
}

std::vector<std::string> SubkeyNames(win::HKEY key) {
  std::vector<std::string> names;
  char name[256];
  for (std::uint32_t i = 0;; ++i) {
    // Reset for each call: it goes in as the buffer's capacity and comes back as the name's
    // length.
    std::uint32_t size = sizeof name;
    if (win::RegEnumKeyEx(key, i, name, &size, nullptr, nullptr, nullptr, nullptr) !=
        win::ERROR_SUCCESS)
      break;
    names.emplace_back(name, size);
  }
  return names;
}

}  // namespace

bool DeleteRegistryTree(const std::string& path) {
  win::HKEY key = nullptr;
  if (win::RegOpenKeyEx(win::HKEY_CLASSES_ROOT, path.c_str(), 0, win::KEY_READ, &key) !=
      win::ERROR_SUCCESS)
    return true;
  // The names are all read before the first delete, since removing a subkey would shift the
  // indexes the enumeration counts by.
  const std::vector<std::string> names = SubkeyNames(key);
  win::RegCloseKey(key);
  bool gone = true;
  // The recursive call stands before && so that a failed subtree does not keep its siblings from
  // being tried.
  for (const std::string& name : names) gone = DeleteRegistryTree(path + "\\" + name) && gone;
  return win::RegDeleteKey(win::HKEY_CLASSES_ROOT, path.c_str()) == win::ERROR_SUCCESS && gone;
}

bool AfxOleRegisterControlClass(const ControlClassRegistration& control) {
  const std::string key = "CLSID\\" + control.clsid.ToString();
  const std::string version = std::to_string(control.major) + "." + std::to_string(control.minor);
  if (!WriteDefaults({{key, control.type_name},
                      {key + "\\ProgID", control.versioned_prog_id},
                      {key + "\\InprocServer32", control.module},
                      {key + "\\Control", ""},
                      {key + "\\MiscStatus", "0"},
                      {key + "\\MiscStatus\\1", std::to_string(control.misc_status)},
                      {key + "\\ToolboxBitmap32", control.module + ", 1"},
                      {key + "\\TypeLib", control.libid.ToString()},
                      {key + "\\Version", version},
                      {control.versioned_prog_id, control.type_name},
                      {control.versioned_prog_id + "\\CLSID", control.clsid.ToString()}}))
    return false;
  if ((control.flags & afxRegApartmentThreading) != 0 &&
      win::WriteRegistryText(win::HKEY_CLASSES_ROOT, key + "\\InprocServer32", "ThreadingModel",
                             "Apartment") != win::ERROR_SUCCESS)
    return false;
  if ((control.flags & afxRegInsertable) == 0) return true;
  return WriteDefaults(
      {{key + "\\Insertable", ""}, {control.versioned_prog_id + "\\Insertable", ""}});
}

bool AfxOleRegisterPropertyPageClass(const std::string& module, const CLSID& clsid,
                                     const std::string& name) {
  const std::string key = "CLSID\\" + clsid.ToString();
  return WriteDefaults({{key, name}, {key + "\\InprocServer32", module}});
}

bool AfxOleUnregisterClass(const CLSID& clsid, const std::string& versioned_prog_id) {
  const bool class_gone = DeleteRegistryTree("CLSID\\" + clsid.ToString());
  // An empty ProgID is skipped because an empty path would name HKEY_CLASSES_ROOT itself, and the
  // tree delete would start there.
  return (versioned_prog_id.empty() || DeleteRegistryTree(versioned_prog_id)) && class_gone;
}

bool AfxOleRegisterTypeLib(const Guid& libid, const std::string& help_string,
                           const std::string& module) {
  // The version is fixed, so AfxOleUnregisterTypeLib finds this key with major 1 and minor 0.
  const std::string key = "TypeLib\\" + libid.ToString() + "\\1.0";
  return WriteDefaults({{key, help_string}, {key + "\\0\\linux", module}});
}

bool AfxOleUnregisterTypeLib(const Guid& libid, std::uint16_t major, std::uint16_t minor) {
  const std::string lib = "TypeLib\\" + libid.ToString();
  if (!DeleteRegistryTree(lib + "\\" + std::to_string(major) + "." + std::to_string(minor)))
    return false;
  win::HKEY key = nullptr;
  if (win::RegOpenKeyEx(win::HKEY_CLASSES_ROOT, lib.c_str(), 0, win::KEY_READ, &key) !=
      win::ERROR_SUCCESS)
    return true;
  // The library key goes only with its last version: if 1.0 is removed while 2.0 remains, the key
  // stays and the answer is true.
  const bool empty = SubkeyNames(key).empty();
  win::RegCloseKey(key);
  return !empty || win::RegDeleteKey(win::HKEY_CLASSES_ROOT, lib.c_str()) == win::ERROR_SUCCESS;
}

}  // namespace ole
