// The server program's one application object. It decides at start what the process is for
// (serving automation clients, "register", "unregister", or a plain start), holds the user's
// preferences, which every part of the server reads through `GetSettings`, and the data pump
// through which the worksheet writers paste their blocks. Message boxes are owned by the
// platform's main window (win::MainWindow), which is the spreadsheet's while an Application
// object is attached.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "dialogs/settings.h"
#include "ole/dispatch_driver.h"
#include "server/automation/server_settings.h"
#include "ui/messages.h"

class CZVXLSrvApp {
public:
  CZVXLSrvApp() = default;
  CZVXLSrvApp(const CZVXLSrvApp&) = delete;
  CZVXLSrvApp& operator=(const CZVXLSrvApp&) = delete;

  // `params` are the command line's parameters after the program's name. True keeps the process
  // serving automation clients; false ends it once ExitInstance has run.
  bool InitInstance(std::span<const std::string> params);
  // Lets the data pump go, saves changed preferences and withdraws the class factories; answers
  // the exit code: 1 when the preferences could not be saved, else 0.
  int ExitInstance();

  // The settings store; every dialog is handed this same object and never owns it.
  CSettings* GetSettings() const { return settings_; }
  // The data pump the add-in attached; empty until then. Writers take a counted copy of its
  // reference for each run of blocks, so a detach during a run leaves their copy alive.
  ole::DispatchDriver& DataPump() { return data_pump_; }

  // The program file and its folder, as this platform reports them.
  std::string ProgramPath() const;
  std::string ProgramFolder() const;
  // The profile file ("rendition.cfg" beside the program), set by start-up.
  const std::string& ProfileName() const { return profile_name_; }

  // Objects that keep the process alive (the Application object, every XLServer) hold a lock
  // while they live; the process ends after the last unlock.
  void LockApp() { ++locks_; }
  void UnlockApp() { --locks_; }
  int LockCount() const { return locks_; }

  // Launchers of the documentation and the web page; each does nothing without a settings store.
  void RunHelp();
  // The help file's contents; false, after a message, when no help file is installed or it did
  // not open.
  bool OpenHelpFile();
  void RunBooksOnLine();
  void RunQuickTour();
  void ShowValtraneWeb();
  // Context help of a control of the navigator window, from the help file.
  void RunContextHelp(const ui::HELPINFO* info);
  // The web-support and books menus: true when the menu has a title and an item.
  bool GetValtraneOnWebMenu(std::string& title, std::vector<std::string>& items);
  bool GetBooksForPrintingMenu(std::string& title, std::vector<std::string>& items);
  // The web-support links, in the menu's order; each opens its URL when it has one.
  void OpenFAQs() { OpenWebLink(0); }
  void OpenOnlineSupport() { OpenWebLink(1); }
  void OpenWhatsNew() { OpenWebLink(2); }
  void OpenServicesAndTraining() { OpenWebLink(3); }
  void OpenCompanyNews() { OpenWebLink(4); }
  void OpenHomePage() { OpenWebLink(5); }
  // The first book of the books menu, from the documentation folder.
  void OpenDiscoverBook();
  // The About box, modal, owned by the main window.
  void OnAppAbout();

private:
  friend class ScopedServerSettings;
  friend class ScopedProgramPath;

  struct DocumentLauncher;
  void OpenDocument(const DocumentLauncher& launcher);
  void OpenWebLink(std::size_t index);
  void ReadRenditionKey();

  std::unique_ptr<CServerSettings> server_settings_;
  CSettings* settings_ = nullptr;
  ole::DispatchDriver data_pump_;
  std::string program_path_;  // set by tests; empty: the running program
  std::string profile_name_;
  std::string help_file_path_;
  int locks_ = 0;
};

// The process's application object.
CZVXLSrvApp& ServerApp();
