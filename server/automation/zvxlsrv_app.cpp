/*
 * Carries the server process from start to exit and opens its documentation. InitInstance builds
 * the settings store before it looks at the command line, since unregistering and the About box
 * both use it; ExitInstance saves and destroys that store. `server_settings_` owns the store,
 * while `settings_` is a plain pointer normally aimed at the same object. The launchers share one
 * path: fetch a file or address from the settings, hand it to the shell, and turn a failing result
 * code into a message.
 */
#include "server/automation/zvxlsrv_app.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "dialogs/help_support.h"
#include "server/automation/ole_object_factory.h"
#include "server/automation/server_about_box.h"
#include "server/automation/server_command_line.h"
#include "server/automation/server_module.h"
#include "server/automation/server_registration.h"
#include "ui/wnd.h"
#include "win/launcher.h"
#include "win/modal.h"
#include "win/profile.h"

namespace {

constexpr const char* kApplicationName = "Zorvane for Excel";
constexpr const char* kRenditionSection = "Rendition";

}  // namespace

// A document the shell opens, and the messages for its failures.
struct CZVXLSrvApp::DocumentLauncher {
  // A pointer to a getter, not a stored path, so the path is read from the current settings at
  // each launch.
  std::string (CSettings::*path)();
  SERVER_STRING_ID not_found;       // the shell's "file not found"
  SERVER_STRING_ID path_not_found;  // the shell's "path not found"
  SERVER_STRING_ID failed;          // anything else, and an empty path
  const char* verb;
  std::int32_t show;
  bool owned;  // owned by the main window
};

// The object is built on the first call, so code that runs during another file's static
// initialisation also gets a constructed object.
CZVXLSrvApp& ServerApp() {
  static CZVXLSrvApp app;
  return app;
}

std::string CZVXLSrvApp::ProgramPath() const {
  if (!program_path_.empty()) return program_path_;
  std::error_code error;
  // The overload with an error code does not throw: when the link cannot be read, the answer is an
  // empty string.
  return std::filesystem::read_symlink("/proc/self/exe", error).string();
}

// The result has no trailing slash: "/opt/app/server" gives "/opt/app". InitInstance therefore
// adds the "/" itself.
std::string CZVXLSrvApp::ProgramFolder() const {
  return std::filesystem::path(ProgramPath()).parent_path().string();
}

void CZVXLSrvApp::ReadRenditionKey() {
  const std::string company =
      win::ReadProfileText(profile_name_, kRenditionSection, "Base Rendition Company", "");
  const std::string name =
      win::ReadProfileText(profile_name_, kRenditionSection, "Base Rendition Name", "");
  // Company "A" and name "B" make the key "A\B".
  server_settings_->SetRenditionKey(company + "\\" + name);
}

// The platform's three-dimensional controls, OLE and the hosting of controls need no start-up
// here, and OLE cannot fail to start.
bool CZVXLSrvApp::InitInstance(std::span<const std::string> params) {
  win::SetApplicationName(kApplicationName);
  server_settings_ = std::make_unique<CServerSettings>();
  settings_ = server_settings_.get();
  // Must come before ReadRenditionKey, which reads both of its entries from this file.
  profile_name_ = ProgramFolder() + "/" + ServerString(IDS_RENDITION_PROFILE);
  ReadRenditionKey();
  // Read once and kept for OpenHelpFile; RunContextHelp asks the settings again at each call.
  help_file_path_ = settings_->GetHelpFilePath();

  CServerCommandLineInfo command_line;
  ParseCommandLine(command_line, params);
  // Tested first, so a serving switch wins over "register" or "unregister" on the same command
  // line. This path also leaves the registry update below undone.
  if (command_line.run_embedded || command_line.run_automated) {
    COleObjectFactory::RegisterAll();
    return true;
  }
  // Leaves before UpdateRegistryAll, which would otherwise write class entries during a run meant
  // to remove them.
  if (command_line.unregister) {
    UnregisterServer(*server_settings_);
    return false;
  }
  // Both a "register" run and a start by hand come through here, so either one updates the class
  // entries with the current program path.
  COleObjectFactory::UpdateRegistryAll(ProgramPath());
  if (command_line.register_server) {
    RegisterServer(ProgramFolder());
    return false;
  }
  // Started by hand: the About box is the program's only window.
  CServerAboutBox about(settings_, nullptr);
  about.DoModal();
  return false;
}

int CZVXLSrvApp::ExitInstance() {
  data_pump_.ReleaseDispatch();
  // Compared first because `settings_` may point at an object planted from outside. It is cleared
  // only when it points at the store destroyed below, where it would be left dangling.
  if (settings_ == server_settings_.get()) settings_ = nullptr;
  // Preferences that could not be saved are a failure of the run, which the exit code says.
  const bool saved = !server_settings_ || server_settings_->SaveChanges();
  // Only after SaveChanges, which needs the store. A run that never made one counts as saved and
  // exits with 0.
  server_settings_.reset();
  COleObjectFactory::RevokeAll();
  return saved ? 0 : 1;
}

void CZVXLSrvApp::OnAppAbout() {
  CServerAboutBox about(settings_, ui::CWnd::FromHandle(win::MainWindow()));
  about.DoModal();
}

void CZVXLSrvApp::RunHelp() { OpenHelpFile(); }

// Without an installed help file there is nothing to open: the person is told so.
bool CZVXLSrvApp::OpenHelpFile() {
  if (!settings_) return false;
  // An empty path skips the call, and a call that answers false falls through to the same message.
  // Only the missing settings store above returns false without telling the person.
  if (!help_file_path_.empty() &&
      win::WinHelp(win::MainWindow(), help_file_path_, win::HELP_FINDER, 0))
    return true;
  win::AfxMessageBox(ServerString(IDS_HELP_NOT_INSTALLED), win::MB_OK | win::MB_ICONEXCLAMATION);
  return false;
}

void CZVXLSrvApp::OpenDocument(const DocumentLauncher& launcher) {
  if (!settings_) return;
  const std::string path = (settings_->*launcher.path)();
  // Starts as the general failure and is narrowed below, so an empty path or any other code keeps
  // this message.
  SERVER_STRING_ID message = launcher.failed;
  if (!path.empty()) {
    const std::int32_t result =
        win::ShellExecute(launcher.owned ? win::MainWindow() : win::kNoWindow, launcher.verb, path,
                          "", "", launcher.show);
    // ShellExecute reports success with a value above 32; smaller values are error codes. A result
    // of 2, file not found, selects `not_found`, while 5, access denied, leaves `failed`.
    if (result > 32) return;
    if (result == win::SE_ERR_FNF) message = launcher.not_found;
    if (result == win::SE_ERR_PNF) message = launcher.path_not_found;
  }
  win::AfxMessageBox(ServerString(message), win::MB_OK | win::MB_ICONEXCLAMATION);
}

void CZVXLSrvApp::RunBooksOnLine() {
  // The fields are filled by position. The three message identifiers share one type, so swapping
  // them would still compile and show the wrong text.
  OpenDocument({&CSettings::GetOnlineBooksPath, IDS_ONLINE_BOOKS_NOT_FOUND,
                IDS_ONLINE_BOOKS_PATH_NOT_FOUND, IDS_ONLINE_BOOKS_FAILED, "", win::SW_SHOWMAXIMIZED,
                false});
}

void CZVXLSrvApp::RunQuickTour() {
  OpenDocument({&CSettings::GetQuickTourPath, IDS_QUICK_TOUR_NOT_FOUND,
                IDS_QUICK_TOUR_PATH_NOT_FOUND, IDS_QUICK_TOUR_FAILED, "open", win::SW_SHOWNORMAL,
                true});
}

void CZVXLSrvApp::ShowValtraneWeb() {
  OpenDocument({&CSettings::GetOnTheWebPath, IDS_ON_THE_WEB_NOT_FOUND,
                IDS_ON_THE_WEB_PATH_NOT_FOUND, IDS_ON_THE_WEB_FAILED, "", win::SW_SHOWNORMAL,
                false});
}

// Only the navigator's controls 1 to 9 have help of the help file's own.
void CZVXLSrvApp::RunContextHelp(const ui::HELPINFO* info) {
  if (!settings_ || !info || info->hItemHandle == ui::kNoWindow) return;
  if (settings_->GetHelpFilePath().empty()) return;
  dialogs::ShowContextHelp(*settings_, info, [](int id) { return id >= 1 && id <= 9; });
}

namespace {

// One non-empty item is enough: {"", "News"} passes, while {"", ""} and an empty list do not.
bool IsUsableMenu(const std::string& title, const std::vector<std::string>& items) {
  return !title.empty() &&
         std::ranges::any_of(items, [](const std::string& item) { return !item.empty(); });
}

}  // namespace

// Asks the owned store, so a settings object planted in `settings_` does not reach the menus. The
// same holds for the web links and the book.
bool CZVXLSrvApp::GetValtraneOnWebMenu(std::string& title, std::vector<std::string>& items) {
  if (!server_settings_) return false;
  server_settings_->GetWebSupportMenu(title, items);
  return IsUsableMenu(title, items);
}

bool CZVXLSrvApp::GetBooksForPrintingMenu(std::string& title, std::vector<std::string>& items) {
  if (!server_settings_) return false;
  server_settings_->GetBooksMenu(title, items);
  return IsUsableMenu(title, items);
}

// Shown, not hidden: a browser or reader opened hidden leaves the person nothing to read.
void CZVXLSrvApp::OpenWebLink(std::size_t index) {
  if (!server_settings_) return;
  const std::string url = server_settings_->GetWebLinkURL(index);
  // A link without an address is passed over without a message.
  if (url.empty()) return;
  if (win::ShellExecute(win::MainWindow(), "open", url, "", "", win::SW_SHOWNORMAL) <= 32)
    win::AfxMessageBox(ServerString(IDS_BROWSER_FAILED), win::MB_OK | win::MB_ICONEXCLAMATION);
}

void CZVXLSrvApp::OpenDiscoverBook() {
  if (!server_settings_) return;
  const std::string folder = server_settings_->GetDocumentationFolder();
  const std::string file = server_settings_->GetFirstBookFile();
  if (folder.empty() || file.empty()) return;
  // Joined as they stand, so the folder must bring its own trailing separator: "/docs/" and
  // "a.pdf" give "/docs/a.pdf".
  const std::string path = folder + file;
  const std::int32_t result =
      win::ShellExecute(win::MainWindow(), "open", path, "", "", win::SW_SHOWNORMAL);
  // Only a missing reader and a missing file have messages here; other results end without one.
  if (result == win::SE_ERR_NOASSOC)
    win::AfxMessageBox(ServerString(IDS_PDF_READER_MISSING), win::MB_OK | win::MB_ICONEXCLAMATION);
  else if (result == win::SE_ERR_FNF)
    win::AfxMessageBox(path + ServerString(IDS_BOOK_FILE_NOT_FOUND),
                       win::MB_OK | win::MB_ICONEXCLAMATION);
}
