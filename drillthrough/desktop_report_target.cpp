/*
 * Checks that a desktop report can be opened and then hands it to the server. Execute runs
 * Validate, which finds the file, reads the report extension's key and has ProgramRegistered
 * follow the registry to the client's program; only then is the link fetched and the run logged.
 */
#include "drillthrough/desktop_report_target.h"

#include "drillthrough/dt_module.h"
#include "drillthrough/registry_value.h"
#include "win/string_table.h"

// The checks stop at the first failure. A classes hive that cannot be opened fails without a
// message from here, while an unreadable extension key shows one.
int CDesktopReportTarget::Validate(int ask_user, std::intptr_t workbook) {
  win::ModuleStateSwitch module(kDTModule);
  if (!FindTargetFile(ask_user, workbook)) return false;
  const HiveConnection classes(win::HKEY_CLASSES_ROOT);
  if (!classes) return false;
  std::string report_class;
  if (ReadUnnamedValue(classes.get(), win::LoadString(IDS_DT_DESKTOP_EXTENSION_KEY),
                       report_class) != RegistryRead::kRead) {
    ShowMessage(IDS_DT_DESKTOP_NOT_REGISTERED);
    return false;
  }
  return ProgramRegistered();
}

// Follows three steps, each needing the one before: the current version's name, that version's
// class ID, and the class's local server program. Any failed step ends in the same message.
bool CDesktopReportTarget::ProgramRegistered() {
  const HiveConnection machine(win::HKEY_LOCAL_MACHINE);
  if (!machine) return false;
  std::string current, clsid, program;
  bool found = ReadUnnamedValue(machine.get(), win::LoadString(IDS_DT_DESKTOP_CURVER_KEY),
                                current) == RegistryRead::kRead;
  if (found) {
    // The text must contain "%s", since replace throws when find answers npos.
    std::string key = win::LoadString(IDS_DT_DESKTOP_CLSID_KEY);
    key.replace(key.find("%s"), 2, current);
    found = ReadUnnamedValue(machine.get(), key, clsid) == RegistryRead::kRead;
  }
  if (found) {
    // Without the local-server key the program file is not tested.
    const RegistryRead read = ReadUnnamedValue(
        machine.get(), "SOFTWARE\\Classes\\CLSID\\" + clsid + "\\LocalServer32", program);
    // A missing LocalServer32 key passes, but a key whose value cannot be read fails, as does a
    // named program file that does not exist.
    found =
        read == RegistryRead::kNoKey || (read == RegistryRead::kRead && ProgramFileExists(program));
  }
  if (!found) ShowMessage(IDS_DT_DESKTOP_PROGRAM_MISSING);
  return found;
}

void CDesktopReportTarget::Execute(const std::uint32_t* cell_context, std::intptr_t workbook,
                                   int ask_user) {
  win::ModuleStateSwitch module(kDTModule);
  // A zero status from SetLinkInfo guarantees link_ is set, which the log line below relies on.
  // The run is logged even when there is no server to open the report.
  if (!Validate(ask_user, workbook) || SetLinkInfo(cell_context) != 0) return;
  LogRun(link_->GetDrillContext());
  if (server_) server_->OpenReportTarget(this, workbook);
}
