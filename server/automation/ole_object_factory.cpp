/*
 * Keeps a list of the program's class factories and carries out their registration over it.
 * Constructors and destructors add and remove the objects; RegisterAll and RevokeAll walk the list
 * and use each factory's cookie to know whether it is registered, while UpdateRegistryAll writes
 * the registry entries and needs no cookie. The free functions at the end handle one key at a
 * time, and UnregisterServerClass builds on them to remove only what is still this class's.
 */
#include "server/automation/ole_object_factory.h"

#include <algorithm>

namespace {

std::vector<COleObjectFactory*>& FactoryList() {
  // A function-local static exists from the first factory's constructor on, whatever order the
  // source files are initialised in, and outlives the namespace-scope factories, whose destructors
  // still use it.
  static std::vector<COleObjectFactory*> factories;
  return factories;
}

std::string ClassKey(const ole::CLSID& clsid) { return "CLSID\\" + clsid.ToString(); }

}  // namespace

COleObjectFactory::COleObjectFactory(const ole::CLSID& clsid, std::string prog_id,
                                     SERVER_STRING_ID friendly_name, ole::ClassUse use,
                                     ole::ClassFactory make)
    : clsid_(clsid),
      prog_id_(std::move(prog_id)),
      friendly_name_(friendly_name),
      use_(use),
      make_(std::move(make)) {
  FactoryList().push_back(this);
}

// The class registry may be gone when the program unloads, so a factory is withdrawn only by
// RevokeAll (at the end of the application), never here.
COleObjectFactory::~COleObjectFactory() { std::erase(FactoryList(), this); }

const std::vector<COleObjectFactory*>& COleObjectFactory::Factories() { return FactoryList(); }

bool COleObjectFactory::RegisterAll() {
  bool all = true;
  for (COleObjectFactory* factory : FactoryList()) {
    if (factory->cookie_) continue;
    // The call stands before "&& all" so that one failure does not keep the later factories from
    // being registered.
    all = ole::CoRegisterClassObject(factory->clsid_, factory->make_, factory->use_,
                                     factory->cookie_) == ole::S_OK &&
          all;
  }
  return all;
}

void COleObjectFactory::RevokeAll() {
  for (COleObjectFactory* factory : FactoryList()) {
    if (factory->cookie_) ole::CoRevokeClassObject(factory->cookie_);
    // Zero marks the factory as not registered, so a second RevokeAll skips it and RegisterAll can
    // register it again.
    factory->cookie_ = 0;
  }
}

void COleObjectFactory::UpdateRegistryAll(const std::string& program) {
  for (const COleObjectFactory* factory : FactoryList())
    UpdateRegistry(factory->clsid_, factory->prog_id_, ServerString(factory->friendly_name_),
                   program);
}

bool COleObjectFactory::UpdateRegistry(const ole::CLSID& clsid, const std::string& prog_id,
                                       const std::string& friendly_name,
                                       const std::string& program) {
  const std::string clsid_text = clsid.ToString();
  const win::HKEY root = win::HKEY_CLASSES_ROOT;
  // Stops at the first write that fails; keys written before it stay.
  return SetKeyDefault(root, prog_id, friendly_name) &&
         SetKeyDefault(root, prog_id + "\\CLSID", clsid_text) &&
         SetKeyDefault(root, ClassKey(clsid), friendly_name) &&
         SetKeyDefault(root, ClassKey(clsid) + "\\ProgID", prog_id) &&
         SetKeyDefault(root, ClassKey(clsid) + "\\LocalServer32", program);
}

void COleObjectFactory::UnregisterServerClass(const ole::CLSID& clsid, const std::string& prog_id) {
  const win::HKEY root = win::HKEY_CLASSES_ROOT;
  DeleteOwnKey(root, ClassKey(clsid) + "\\LocalServer32");
  DeleteOwnKey(root, ClassKey(clsid) + "\\ProgID");
  std::string registered;
  // The ProgID may meanwhile name another class; its keys go only while its CLSID is still this
  // one, the subkey first because DeleteOwnKey refuses a key with subkeys.
  if (ReadKeyDefault(root, prog_id + "\\CLSID", registered) && registered == clsid.ToString()) {
    DeleteOwnKey(root, prog_id + "\\CLSID");
    DeleteOwnKey(root, prog_id);
  }
}

bool SetKeyDefault(win::HKEY root, const std::string& path, const std::string& text) {
  return win::WriteRegistryText(root, path, "", text) == win::ERROR_SUCCESS;
}

bool ReadKeyDefault(win::HKEY root, const std::string& path, std::string& text) {
  win::HKEY key = nullptr;
  if (win::RegOpenKeyEx(root, path.c_str(), 0, win::KEY_READ, &key) != win::ERROR_SUCCESS)
    return false;
  constexpr std::uint32_t kBytes = 1024;
  std::vector<std::uint8_t> buffer(kBytes);
  std::uint32_t type = win::REG_NONE;
  std::uint32_t size = kBytes;
  const bool read = win::RegQueryValueEx(key, nullptr, nullptr, &type, buffer.data(), &size) ==
                        win::ERROR_SUCCESS &&
                    type == win::REG_SZ;
  win::RegCloseKey(key);
  // The size counts the terminating zero: "abc" comes back as 4 bytes and gives 3 characters.
  if (read) text.assign(reinterpret_cast<const char*>(buffer.data()), size > 0 ? size - 1 : 0);
  return read;
}

bool DeleteOwnKey(win::HKEY root, const std::string& path) {
  win::HKEY key = nullptr;
  if (win::RegOpenKeyEx(root, path.c_str(), 0, win::KEY_READ, &key) != win::ERROR_SUCCESS)
    return false;
  std::uint32_t subkeys = 0;
  std::uint32_t values = 0;
  const bool counted =
      win::RegQueryInfoKey(key, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values,
                           nullptr, nullptr, nullptr, nullptr) == win::ERROR_SUCCESS;
  bool only_default = values == 0;
  if (counted && values == 1) {
    std::uint32_t type = win::REG_NONE;
    // A single value may be the default or a named one; asking for the default without a buffer
    // tells which.
    only_default =
        win::RegQueryValueEx(key, nullptr, nullptr, &type, nullptr, nullptr) == win::ERROR_SUCCESS;
  }
  win::RegCloseKey(key);
  if (!counted || subkeys != 0 || !only_default) return false;
  return win::RegDeleteKey(root, path.c_str()) == win::ERROR_SUCCESS;
}
