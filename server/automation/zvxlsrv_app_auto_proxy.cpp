/*
 * Publishes the application's operations to automation clients by name. The factory makes a proxy
 * when a client asks for one, and the constructor ties each name to its identifier, its types and
 * the function that answers it. Window, server and pump calls go to members, and the documentation
 * calls go to the free functions below. The proxy has no fields of its own: what it changes lives
 * in ServerApp() or in the platform's main window.
 */
#include "server/automation/zvxlsrv_app_auto_proxy.h"

#include "ole/class_registry.h"
#include "server/automation/ole_object_factory.h"
#include "server/automation/server_registration.h"
#include "server/automation/zvxlsrv_app.h"
#include "win/modal.h"

namespace {

// Constructed with the program's static data, so it exists before InitInstance calls RegisterAll.
const COleObjectFactory kApplicationFactory(ApplicationClsid(), kApplicationVersionedProgId,
                                            IDS_APPLICATION_FRIENDLY_NAME, ole::ClassUse::SingleUse,
                                            [] {
                                              // Runs when an object is created, not when the class
                                              // is registered, so registration alone takes no lock
                                              // on the application.
                                              return ole::DispatchPtr(
                                                  ole::MakeRef<CZVXLSrvAppAutoProxy>());
                                            });

// The only one of these forwarders with a result, matching the VT_BOOL its entry declares; the
// others are declared VT_EMPTY.
bool RunHelp() { return ServerApp().OpenHelpFile(); }
void RunBooksOnLine() { ServerApp().RunBooksOnLine(); }
void RunQuickTour() { ServerApp().RunQuickTour(); }
void ShowValtraneWeb() { ServerApp().ShowValtraneWeb(); }
void About() { ServerApp().OnAppAbout(); }

}  // namespace

CZVXLSrvAppAutoProxy::CZVXLSrvAppAutoProxy() {
  using Self = CZVXLSrvAppAutoProxy;
  Property("MainWindowHandle", kMainWindowHandle, ole::OfType<ole::VT_I4>, &Self::MainWindowHandle,
           &Self::SetMainWindowHandle);
  Method("CreateServer", kCreateServer, ole::Returns<ole::VT_DISPATCH>, ole::Params<>,
         &Self::CreateServer);
  Method("AttachDataPump", kAttachDataPump, ole::Returns<ole::VT_I4>, ole::Params<ole::VT_DISPATCH>,
         &Self::AttachDataPump);
  Method("DetachDataPump", kDetachDataPump, ole::Returns<ole::VT_EMPTY>, ole::Params<>,
         &Self::DetachDataPump);
  Method("RunHelp", kRunHelp, ole::Returns<ole::VT_BOOL>, ole::Params<>, RunHelp);
  Method("RunBooksOnLine", kRunBooksOnLine, ole::Returns<ole::VT_EMPTY>, ole::Params<>,
         RunBooksOnLine);
  Method("RunQuickTour", kRunQuickTour, ole::Returns<ole::VT_EMPTY>, ole::Params<>, RunQuickTour);
  Method("ShowValtraneWeb", kShowValtraneWeb, ole::Returns<ole::VT_EMPTY>, ole::Params<>,
         ShowValtraneWeb);
  Method("About", kAbout, ole::Returns<ole::VT_EMPTY>, ole::Params<>, About);
  // Taken last: if an entry above threw, the destructor would not run and a lock taken earlier
  // would never be given back.
  ServerApp().LockApp();
}

CZVXLSrvAppAutoProxy::~CZVXLSrvAppAutoProxy() {
  // Cleared while the lock is still held, so later message boxes are not owned by the window of a
  // client that has let go.
  SetMainWindowHandle(0);
  ServerApp().UnlockApp();
}

std::int32_t CZVXLSrvAppAutoProxy::MainWindowHandle() {
  return static_cast<std::int32_t>(win::MainWindow());
}

// The platform stand-in keeps no table of windows, so every handle but 0 counts as a window.
void CZVXLSrvAppAutoProxy::SetMainWindowHandle(std::int32_t handle) {
  win::SetMainWindow(static_cast<win::HWND>(handle));
}

ole::DispatchPtr CZVXLSrvAppAutoProxy::CreateServer() {
  ole::DispatchPtr server;
  // Creation goes by class identifier, so the XLServer class must be registered by the time a
  // client calls this.
  if (ole::FAILED(ole::CoCreateInstance(XLServerClsid(), server))) return {};
  return server;
}

std::int32_t CZVXLSrvAppAutoProxy::AttachDataPump(const ole::DispatchPtr& pump) {
  // The pump is kept by the application object, not by this proxy, so it stays attached until
  // DetachDataPump or ExitInstance releases it.
  ServerApp().DataPump().AttachDispatch(pump, true);
  return 0;
}

void CZVXLSrvAppAutoProxy::DetachDataPump() { ServerApp().DataPump().ReleaseDispatch(); }
