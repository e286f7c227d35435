/*
 * Writes and removes the COM registration of the two automation classes and the data pump. Both
 * directions work from lists of KeyEntry, whose format and argument make the key name.
 * RegisterServer writes its lists in order and stops at the first failure with a message.
 * UnregisterServer goes through its lists without looking at results, and its order matters:
 * subkeys go before their parents, and a registered name is read before the key that holds it is
 * deleted.
 */
#include "server/automation/server_registration.h"

#include <sys/stat.h>

#include <span>

#include "common/text.h"
#include "server/automation/ole_object_factory.h"
#include "server/automation/server_module.h"
#include "server/automation/server_settings.h"
#include "win/modal.h"
#include "win/registry.h"

namespace {

// The class identifiers share their first and last parts; the middle pieces tell them apart.
ole::CLSID AssembleClsid(std::string_view second, std::string_view third) {
  // With "12A7" and "11D7" the text becomes {49BD2740-12A7-11D7-A80B-0080C7564ADB}. Both parts
  // must be four hexadecimal digits, because the parsed result is dereferenced as it stands.
  const std::string text =
      FormatLiteral("{%s-%s-%s-%s%s-%s%s%s%s%s%s}",
                 {"49BD2740", second, third, "A8", "0B", "00", "80", "C7", "56", "4A", "DB"});
  return *ole::Guid::Parse(text);
}

// One key of the registration: its name (a format with one argument) and its default value.
struct KeyEntry {
  const char* format;
  std::string argument;
  std::string value;
};

// A connection to HKEY_CLASSES_ROOT, closed when it goes.
class ClassesRoot {
public:
  ClassesRoot() {
    // A failed connection leaves a null handle, which turns the bool conversion false and tells
    // the destructor that there is nothing to close.
    if (win::RegConnectRegistry(nullptr, win::HKEY_CLASSES_ROOT, &root_) != win::ERROR_SUCCESS)
      root_ = nullptr;
  }
  ~ClassesRoot() {
    if (root_) win::RegCloseKey(root_);
  }
  // A copy would hold the same handle and close it a second time.
  ClassesRoot(const ClassesRoot&) = delete;
  ClassesRoot& operator=(const ClassesRoot&) = delete;

  explicit operator bool() const { return root_ != nullptr; }
  win::HKEY get() const { return root_; }

private:
  win::HKEY root_ = nullptr;
};

void ShowMessage(const std::string& text) { win::AfxMessageBox(text, win::MB_OK); }

// Writes the keys in order; on the first that can be neither opened nor created shows `failure`.
bool WriteKeys(const ClassesRoot& root, std::span<const KeyEntry> keys, SERVER_STRING_ID failure) {
  // Keys written before the failing one stay in the registry.
  for (const KeyEntry& key : keys) {
    if (!SetKeyDefault(root.get(), FormatLiteral(key.format, {key.argument}), key.value)) {
      ShowMessage(ServerString(failure));
      return false;
    }
  }
  return true;
}

// Covers the version-independent name and its links to the class. For the Application object,
// ValtraneZVXLSrv.Application\CurVer gets ValtraneZVXLSrv.Application.Mvr1, and the class's key
// gets the way back to the version-independent name.
std::vector<KeyEntry> ServerKeys(const char* prog_id, const char* versioned,
                                 SERVER_STRING_ID friendly_name, const ole::CLSID& clsid) {
  return {{"%s", prog_id, ServerString(friendly_name)},
          {"%s\\CLSID", prog_id, clsid.ToString()},
          {"%s\\CurVer", prog_id, versioned},
          {"CLSID\\%s\\VersionIndependentProgID", clsid.ToString(), prog_id}};
}

// The pump has no class factory in this program, so its list also holds the class key itself, the
// path of its DLL and the versioned name.
std::vector<KeyEntry> PumpKeys(const std::string& pump_file) {
  const std::string pump = PumpClsid().ToString();
  return {{"CLSID\\%s", pump, ServerString(IDS_PUMP_FRIENDLY_NAME)},
          {"CLSID\\%s\\InProcServer32", pump, pump_file},
          {"CLSID\\%s\\ProgID", pump, kPumpVersionedProgId},
          {"%s", kPumpVersionedProgId, kPumpVersionedProgId},
          {"%s\\CLSID", kPumpVersionedProgId, pump},
          {"%s", kPumpProgId, "Valtrane Zorvane for Excel Data Pump"},
          {"%s\\CLSID", kPumpProgId, pump},
          {"%s\\CurVer", kPumpProgId, kPumpVersionedProgId},
          {"CLSID\\%s\\VersionIndependentProgID", pump, kPumpProgId}};
}

bool FileExists(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0;
}

// The list must name subkeys before their parent, since a key that still has subkeys is not
// deleted. The value in each entry plays no part here.
void DeleteKeys(const ClassesRoot& root, std::span<const KeyEntry> keys) {
  for (const KeyEntry& key : keys) DeleteOwnKey(root.get(), FormatLiteral(key.format, {key.argument}));
}

// A version-independent ProgID goes only while it still names this class: another installation
// may have taken it over.
void DeleteProgIdOf(const ClassesRoot& root, const std::string& prog_id, const ole::CLSID& clsid) {
  std::string registered;
  // This has to be read before the deletion, whose first entry is the very CLSID key compared
  // here. A name without a readable CLSID is left alone too.
  if (!ReadKeyDefault(root.get(), prog_id + "\\CLSID", registered) ||
      registered != clsid.ToString())
    return;
  const KeyEntry keys[] = {
      {"%s\\CLSID", prog_id, ""}, {"%s\\CurVer", prog_id, ""}, {"%s\\", prog_id, ""}};
  DeleteKeys(root, keys);
}

void UnregisterFactories(const ClassesRoot& root) {
  // The versioned name is taken from the registry, not from the factory; a class with no ProgID
  // entry there is passed over.
  for (const COleObjectFactory* factory : COleObjectFactory::Factories()) {
    std::string prog_id;
    if (ReadKeyDefault(root.get(), "CLSID\\" + factory->clsid().ToString() + "\\ProgID", prog_id))
      COleObjectFactory::UnregisterServerClass(factory->clsid(), prog_id);
  }
}

}  // namespace

// The identifier is assembled on the first call and lives until the program ends, so the reference
// may be kept.
const ole::CLSID& PumpClsid() {
  static const ole::CLSID clsid = AssembleClsid("12A7", "11D7");
  return clsid;
}

const ole::CLSID& ApplicationClsid() {
  static const ole::CLSID clsid = AssembleClsid("12A8", "11D8");
  return clsid;
}

// Differs from the Application class only in the third part, 11D9 instead of 11D8.
const ole::CLSID& XLServerClsid() {
  static const ole::CLSID clsid = AssembleClsid("12A8", "11D9");
  return clsid;
}

void RegisterServer(const std::string& program_folder) {
  {
    const ClassesRoot root;
    if (!root) return ShowMessage(ServerString(IDS_REGISTER_CONNECT_FAILED));
    // The || stops at the first list that fails, so XLServer is not tried after a failure of the
    // Application object, and one message is shown.
    if (!WriteKeys(root,
                   ServerKeys(kApplicationProgId, kApplicationVersionedProgId,
                              IDS_APPLICATION_FRIENDLY_NAME, ApplicationClsid()),
                   IDS_REGISTER_APPLICATION_FAILED) ||
        !WriteKeys(root,
                   ServerKeys(kXLServerProgId, kXLServerVersionedProgId, IDS_XLSERVER_FRIENDLY_NAME,
                              XLServerClsid()),
                   IDS_REGISTER_XLSERVER_FAILED))
      return;
  }
  const std::string pump_file = program_folder + "/" + kPumpFileName;
  // The file is checked before any pump key is written, so no key comes to point at a missing DLL.
  // The server's own classes are registered by then and stay so.
  if (!FileExists(pump_file))
    return ShowMessage(FormatLiteral(ServerString(IDS_REGISTER_PUMP_MISSING), {pump_file}));
  const ClassesRoot root;
  if (!root) return ShowMessage(ServerString(IDS_REGISTER_PUMP_CONNECT_FAILED));
  WriteKeys(root, PumpKeys(pump_file), IDS_REGISTER_PUMP_FAILED);
}

void UnregisterServer(CServerSettings& settings) {
  settings.DeleteUserPreferences();
  const ClassesRoot root;
  if (!root) return;
  const std::string pump = PumpClsid().ToString();
  // The versioned names belong to this version and go without a check; the version-independent
  // name goes through DeleteProgIdOf, which compares the class first.
  const KeyEntry pump_keys[] = {
      {"CLSID\\%s\\InProcServer32", pump, ""},           {"CLSID\\%s\\ProgID", pump, ""},
      {"CLSID\\%s\\VersionIndependentProgID", pump, ""}, {"CLSID\\%s\\", pump, ""},
      {"%s\\CLSID", kPumpVersionedProgId, ""},           {"%s\\", kPumpVersionedProgId, ""}};
  DeleteKeys(root, pump_keys);
  DeleteProgIdOf(root, kPumpProgId, PumpClsid());
  // This looks up each ProgID below its class key, so it must run before the class keys are
  // deleted.
  UnregisterFactories(root);
  // Registration added VersionIndependentProgID below each class key. It has to go first, or the
  // class key would still hold a subkey and stay.
  const KeyEntry class_keys[] = {
      {"CLSID\\%s\\VersionIndependentProgID", ApplicationClsid().ToString(), ""},
      {"CLSID\\%s", ApplicationClsid().ToString(), ""},
      {"CLSID\\%s\\VersionIndependentProgID", XLServerClsid().ToString(), ""},
      {"CLSID\\%s", XLServerClsid().ToString(), ""}};
  DeleteKeys(root, class_keys);
  DeleteProgIdOf(root, kApplicationProgId, ApplicationClsid());
  DeleteProgIdOf(root, kXLServerProgId, XLServerClsid());
}
