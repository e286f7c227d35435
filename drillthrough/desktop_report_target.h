// A report of the desktop client (drill-list type 2): found on disk and the client checked in
// the registry; the server then opens it (through CZVWinApplication) filtered to the cell.
#pragma once

#include "drillthrough/drill_target.h"

class CDesktopReportTarget : public CDrillTarget {
public:
  using CDrillTarget::CDrillTarget;

  void Execute(const std::uint32_t* cell_context, std::intptr_t workbook, int ask_user) override;
  int Validate(int ask_user, std::intptr_t workbook) override;

private:
  // The desktop client's class and program file under HKEY_LOCAL_MACHINE.
  bool ProgramRegistered();
};
