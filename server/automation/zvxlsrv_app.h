// The server program's one application object. It holds the user's preferences, which every
// part of the server reads through `GetSettings`, and the data pump through which the worksheet
// writers paste their blocks. Message boxes are owned by the platform's main window
// (win::MainWindow), which is the spreadsheet's while an Application object is attached.
#pragma once

#include "dialogs/settings.h"
#include "ole/dispatch_driver.h"

class CZVXLSrvApp {
public:
  CZVXLSrvApp() = default;
  CZVXLSrvApp(const CZVXLSrvApp&) = delete;
  CZVXLSrvApp& operator=(const CZVXLSrvApp&) = delete;

  // The settings store; every dialog is handed this same object and never owns it.
  CSettings* GetSettings() const { return settings_; }
  // The data pump the add-in attached; empty until then. Writers take a counted copy of its
  // reference for each run of blocks, so a detach during a run leaves their copy alive.
  ole::DispatchDriver& DataPump() { return data_pump_; }

private:
  friend class ScopedServerSettings;

  CSettings* settings_ = nullptr;
  ole::DispatchDriver data_pump_;
};

// The process's application object.
CZVXLSrvApp& ServerApp();
