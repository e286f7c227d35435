/*
 * Puts one control and its property page into use. The constructor works out both class
 * identifiers from the traits and registers a class factory for each; the destructor revokes them.
 * Separately, DllRegisterServer and DllUnregisterServer add and remove the registry entries of the
 * type library, the control and the page, with the module's own state switched in first because
 * the names and messages come from its string table.
 */
#include "common/control_module.h"

#include "ole/control_registration.h"
#include "ui/resource_file.h"
#include "win/modal.h"
#include "win/registry.h"
#include "win/string_table.h"

namespace {

// The controls' class identifiers share all but their second and third groups.
ole::CLSID AssembleClsid(const ControlModuleTraits& traits) {
  // The parse result is dereferenced at once, so the two groups in the traits must complete a
  // well-formed identifier.
  const std::string text = std::string("{49BD2740-") + traits.clsid_second + "-" +
                           traits.clsid_third + "-A80B-0080C7564ADB}";
  return *ole::Guid::Parse(text);
}

ole::Guid ParseGuid(const char* text) { return *ole::Guid::Parse(text); }

bool SetDefault(win::HKEY root, const std::string& path, const std::string& value) {
  // The empty value name addresses the key's default value.
  return win::WriteRegistryText(root, path, "", value) == win::ERROR_SUCCESS;
}

std::string DefaultOf(win::HKEY root, const std::string& path) {
  return win::ReadRegistryText(root, path, "", "");
}

// Every failure to open the key counts as missing, a refused read included.
bool KeyExists(win::HKEY root, const std::string& path) {
  win::HKEY key = nullptr;
  if (win::RegOpenKeyEx(root, path.c_str(), 0, win::KEY_READ, &key) != win::ERROR_SUCCESS)
    return false;
  win::RegCloseKey(key);
  return true;
}

}  // namespace

ControlModule::ControlModule(const ControlModuleTraits& traits, const win::ModuleState& strings,
                             ole::ClassFactory make_control, ole::ClassFactory make_page)
    : traits_(traits),
      strings_(strings),
      clsid_(AssembleClsid(traits)),
      page_clsid_(ParseGuid(traits.page_clsid)) {
  ole::CoRegisterClassObject(clsid_, std::move(make_control), ole::ClassUse::MultipleUse, cookie_);
  // The page is made with this module's strings and resources in force. The factory captures
  // `this`, so the module must stay where it is until the page class is revoked.
  auto make_own_page = [this, make_page = std::move(make_page)] {
    const win::ModuleStateSwitch own_resources(strings_);
    ui::EnterLibraryResources(strings_.name(), traits_.resources());
    return make_page();
  };
  ole::CoRegisterClassObject(page_clsid_, std::move(make_own_page), ole::ClassUse::MultipleUse,
                             page_cookie_);
}

ControlModule::~ControlModule() {
  // A cookie of 0 is taken to mean that there is no registration to revoke.
  if (page_cookie_ != 0) ole::CoRevokeClassObject(page_cookie_);
  if (cookie_ != 0) ole::CoRevokeClassObject(cookie_);
}

ole::HRESULT ControlModule::DllRegisterServer() const {
  const win::ModuleStateSwitch own_resources(strings_);
  // A type library failure ends the call before any class entry is written.
  if (!ole::AfxOleRegisterTypeLib(ParseGuid(traits_.libid), traits_.library_help,
                                  traits_.module_file))
    return SELFREG_E_TYPELIB;
  // Both steps run before either result is judged, so a failing control does not keep the page
  // from being registered.
  const bool control = UpdateRegistry(true);
  const bool page = UpdatePageRegistry(true);
  return control && page ? ole::S_OK : SELFREG_E_CLASS;
}

ole::HRESULT ControlModule::DllUnregisterServer() const {
  const win::ModuleStateSwitch own_resources(strings_);
  // The version 1, 0 is the one RegisterControl gives for the type library.
  if (!ole::AfxOleUnregisterTypeLib(ParseGuid(traits_.libid), 1, 0)) return SELFREG_E_TYPELIB;
  const bool control = UpdateRegistry(false);
  const bool page = UpdatePageRegistry(false);
  return control && page ? ole::S_OK : SELFREG_E_CLASS;
}

bool ControlModule::UpdateRegistry(bool register_class) const {
  return register_class ? RegisterControl() : UnregisterControl();
}

bool ControlModule::UpdatePageRegistry(bool register_page) const {
  if (!register_page) return ole::AfxOleUnregisterClass(page_clsid_, "");
  return ole::AfxOleRegisterPropertyPageClass(traits_.module_file, page_clsid_,
                                              win::LoadString(IDS_PAGE_NAME));
}

bool ControlModule::RegisterControl() const {
  const std::string clsid = clsid_.ToString();
  const bool registered = ole::AfxOleRegisterControlClass(
      {traits_.module_file, clsid_, traits_.versioned_prog_id, win::LoadString(IDS_TYPE_NAME),
       ole::afxRegInsertable | ole::afxRegApartmentThreading, traits_.misc_status,
       ParseGuid(traits_.libid), 1, 0});
  // Without this trait the keys below are still written, and they alone decide the result.
  if (!registered && traits_.stops_when_class_fails) return false;

  win::HKEY root = nullptr;
  if (win::RegConnectRegistry(nullptr, win::HKEY_CLASSES_ROOT, &root) != win::ERROR_SUCCESS) {
    win::AfxMessageBox(win::LoadString(traits_.connect_failed), win::MB_OK);
    return false;
  }
  const std::string prog_id = traits_.prog_id;
  // The chain stops at the first write that fails; keys written before it stay.
  const bool written = SetDefault(root, prog_id, win::LoadString(IDS_TYPE_NAME)) &&
                       SetDefault(root, prog_id + "\\CLSID", clsid) &&
                       SetDefault(root, prog_id + "\\CurVer", traits_.versioned_prog_id) &&
                       SetDefault(root, "CLSID\\" + clsid + "\\VersionIndependentProgID", prog_id);
  if (!written) win::AfxMessageBox(win::LoadString(traits_.create_failed), win::MB_OK);
  win::RegCloseKey(root);
  return written;
}

bool ControlModule::UnregisterControl() const {
  const std::string clsid = clsid_.ToString();
  win::HKEY root = nullptr;
  if (win::RegConnectRegistry(nullptr, win::HKEY_CLASSES_ROOT, &root) == win::ERROR_SUCCESS) {
    // This key lies under the control's own identifier, so it goes without the ownership check
    // that the shared name needs.
    win::RegDeleteKey(root, ("CLSID\\" + clsid + "\\VersionIndependentProgID").c_str());
    const std::string prog_id = traits_.prog_id;
    // The version-independent name may have been taken over by another control since.
    if (KeyExists(root, prog_id + "\\CLSID") && DefaultOf(root, prog_id + "\\CLSID") == clsid) {
      // RegDeleteKey refuses a key that still has subkeys, so CLSID and CurVer must go before
      // their parent.
      win::RegDeleteKey(root, (prog_id + "\\CLSID").c_str());
      win::RegDeleteKey(root, (prog_id + "\\CurVer").c_str());
      win::RegDeleteKey(root, prog_id.c_str());
    }
    win::RegCloseKey(root);
  }
  // Runs even when the registry connection failed, and its result alone is the answer; the
  // deletions above do not affect it.
  return ole::AfxOleUnregisterClass(clsid_, traits_.versioned_prog_id);
}
