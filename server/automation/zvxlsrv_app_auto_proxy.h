// The Application object: the first object the spreadsheet's add-in creates. It ties this server
// process to that spreadsheet (its main window owns the server's windows), creates the XLServer
// through which all report work runs, holds the data pump the writers paste through, and offers
// the documentation launchers to the add-in's menus. Its factory is single use, so every
// spreadsheet is served by a server process of its own.
#pragma once

#include <cstdint>

#include "ole/dispatch_object.h"

class CZVXLSrvAppAutoProxy : public ole::DispatchObject {
public:
  // Clients bind by name; these are the dispatch identifiers the names stand for.
  enum : ole::DISPID {
    kMainWindowHandle = 1,
    kCreateServer,
    kAttachDataPump,
    kDetachDataPump,
    kRunHelp,
    kRunBooksOnLine,
    kRunQuickTour,
    kShowValtraneWeb,
    kAbout,
  };

  // Takes a lock on the application for the object's life.
  CZVXLSrvAppAutoProxy();
  // The final release: the application has no main window any more.
  ~CZVXLSrvAppAutoProxy() override;

  std::int32_t MainWindowHandle();
  void SetMainWindowHandle(std::int32_t handle);
  // A new XLServer in this process; a null dispatch when it cannot be made.
  ole::DispatchPtr CreateServer();
  // Replaces any pump attached before; answers 0.
  std::int32_t AttachDataPump(const ole::DispatchPtr& pump);
  void DetachDataPump();
};
