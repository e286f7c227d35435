/*
 * Drives the server's application object through its dispatch interface, as an automation client
 * would, and checks what each call leaves behind in the process. The fixture starts the
 * application, creates the object by class identifier and keeps it in a dispatch driver; the tests
 * then compare the driver's answers with the state of ServerApp() and with the launches and
 * message boxes that the win testing helpers recorded. A second fixture adds registry entries for
 * link menus and calls ServerApp() directly. The application and the main window outlive a single
 * test, so teardown has to undo what a test set.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ole/class_registry.h"
#include "ole/dispatch_driver.h"
#include "platform/ole/counted_object.h"
#include "server/automation/ole_object_factory.h"
#include "server/automation/server_registration.h"
#include "server/automation/zvxlsrv_app.h"
#include "server/automation/zvxlsrv_app_auto_proxy.h"
#include "server_fixture.h"
#include "ui/messages.h"
#include "win/launcher.h"
#include "win/launcher_testing.h"
#include "win/modal.h"
#include "win/modal_testing.h"

namespace {

using server_test::ServerFixture;

class ApplicationObject : public ServerFixture {
protected:
  // A failed creation is only recorded here and the test body still runs, because gtest's fatal
  // assertions cannot be used in a constructor.
  ApplicationObject() {
    ServerApp().InitInstance(std::vector<std::string>{"/Automation"});
    ole::DispatchPtr made;
    EXPECT_EQ(ole::CoCreateInstance(ApplicationClsid(), made), ole::S_OK);
    application_.AttachDispatch(std::move(made));
  }
  // The object is released while the application is still running, then the application exits.
  // Clearing the main window last also covers LinkMenus, which sets the handle without going
  // through the object.
  ~ApplicationObject() override {
    application_.ReleaseDispatch();
    ServerApp().ExitInstance();
    win::SetMainWindow(win::kNoWindow);
  }

  // The pump reports its own destruction through the counter, so the counter must outlive the last
  // reference to the pump.
  ole::DispatchPtr NewPump(int& destroyed) {
    return ole::DispatchPtr(ole::MakeRef<ole_test::CountedObject>(destroyed));
  }
  // The reference is moved into the call, leaving the test with none of its own. A pump's counter
  // reaching 1 therefore shows that the application let go of it.
  std::int32_t Attach(ole::DispatchPtr pump) {
    return application_
        .InvokeHelper(CZVXLSrvAppAutoProxy::kAttachDataPump, ole::DISPATCH_METHOD, ole::VT_I4,
                      std::move(pump))
        .AsI4();
  }
  void Call(ole::DISPID dispid) {
    application_.InvokeHelper(dispid, ole::DISPATCH_METHOD, ole::VT_EMPTY);
  }

  ole::DispatchDriver application_;
};

// The expected numbers are written out instead of taken from the proxy's constants, so renumbering
// the server and the proxy together still fails here.
TEST_F(ApplicationObject, MembersAreBoundByTheirNames) {
  const std::vector<std::pair<const char*, ole::DISPID>> members = {
      {"MainWindowHandle", 1}, {"CreateServer", 2},    {"AttachDataPump", 3},
      {"DetachDataPump", 4},   {"RunHelp", 5},         {"RunBooksOnLine", 6},
      {"RunQuickTour", 7},     {"ShowValtraneWeb", 8}, {"About", 9}};
  for (const auto& [name, dispid] : members) {
    // Zero is not one of the expected numbers 1 to 9, so a lookup that leaves the variable
    // untouched cannot pass.
    ole::DISPID found = 0;
    EXPECT_EQ(application_.GetDispatch()->GetIDsOfNames(name, found), ole::S_OK) << name;
    EXPECT_EQ(found, dispid) << name;
  }
}

TEST_F(ApplicationObject, AttachingReplacesThePumpAndDetachingTwiceIsHarmless) {
  int first_gone = 0, second_gone = 0;
  EXPECT_EQ(Attach(NewPump(first_gone)), 0);
  // The second attach drops the application's reference to the first pump: first_gone goes to 1
  // while second_gone stays 0.
  EXPECT_EQ(Attach(NewPump(second_gone)), 0);
  EXPECT_EQ(first_gone, 1);
  EXPECT_EQ(second_gone, 0);
  ASSERT_NE(ServerApp().DataPump().GetDispatch(), nullptr);

  Call(CZVXLSrvAppAutoProxy::kDetachDataPump);
  EXPECT_EQ(second_gone, 1);
  EXPECT_EQ(ServerApp().DataPump().GetDispatch(), nullptr);
  // With no pump left to release, the call must leave second_gone at 1.
  Call(CZVXLSrvAppAutoProxy::kDetachDataPump);
  EXPECT_EQ(second_gone, 1);
}

TEST_F(ApplicationObject, AWritersCopyOfThePumpOutlivesADetach) {
  int gone = 0;
  Attach(NewPump(gone));
  // This is a second reference, so the detach below drops only the application's. Declared after
  // the counter, it is destroyed before it, and the pump's last release still finds the counter
  // alive.
  const ole::DispatchPtr writers_copy(ServerApp().DataPump().GetDispatch());
  Call(CZVXLSrvAppAutoProxy::kDetachDataPump);
  EXPECT_EQ(gone, 0);
}

TEST_F(ApplicationObject, ThePumpStillAttachedAtTheEndIsReleased) {
  int gone = 0;
  Attach(NewPump(gone));
  // The driver still holds the application object here, so the pump's release comes from the exit
  // and not from the object's destruction. The fixture's destructor calls ExitInstance a second
  // time.
  ServerApp().ExitInstance();
  EXPECT_EQ(gone, 1);
}

TEST_F(ApplicationObject, MainWindowFollowsThePutAndGoesWithTheObject) {
  application_.SetProperty(CZVXLSrvAppAutoProxy::kMainWindowHandle, ole::Variant(std::int32_t{77}));
  EXPECT_EQ(win::MainWindow(), 77u);
  EXPECT_EQ(application_.GetProperty(CZVXLSrvAppAutoProxy::kMainWindowHandle, ole::VT_I4).AsI4(),
            77);
  // A box asked for without an owner is given the main window, here 77.
  win::MessageBox(win::kNoWindow, "owned", "", win::MB_OK);
  EXPECT_EQ(win::AskedModals().back().owner, 77u);

  application_.SetProperty(CZVXLSrvAppAutoProxy::kMainWindowHandle, ole::Variant(std::int32_t{0}));
  EXPECT_EQ(application_.GetProperty(CZVXLSrvAppAutoProxy::kMainWindowHandle, ole::VT_I4).AsI4(),
            0);

  // A non-zero handle is put back first; after the 0 above, a cleared main window would not show
  // that the release did it.
  application_.SetProperty(CZVXLSrvAppAutoProxy::kMainWindowHandle, ole::Variant(std::int32_t{78}));
  EXPECT_EQ(ServerApp().LockCount(), 1);
  // This drops the last reference, and the object's end both clears the window and takes the lock
  // count from 1 to 0.
  application_.ReleaseDispatch();
  EXPECT_EQ(win::MainWindow(), win::kNoWindow);
  EXPECT_EQ(ServerApp().LockCount(), 0);
}

TEST_F(ApplicationObject, CreateServerMakesAnXLServerOrAnswersNull) {
  const auto create = [&] {
    return application_.InvokeHelper(CZVXLSrvAppAutoProxy::kCreateServer, ole::DISPATCH_METHOD,
                                     ole::VT_DISPATCH);
  };
  ole::DispatchPtr server = create().AsDispatch();
  ASSERT_NE(server, nullptr);
  ole::DISPID dispid = 0;
  // Knowing the name InitCube is what identifies the returned object as an XL server.
  EXPECT_EQ(server->GetIDsOfNames("InitCube", dispid), ole::S_OK);
  server.Reset();

  COleObjectFactory::RevokeAll();  // nothing left under the server's class identifier
  // The application object already exists, so revoking the factories does not stop the call
  // itself; the failed creation comes back as a null dispatch.
  EXPECT_EQ(create().AsDispatch(), nullptr);
}

TEST_F(ApplicationObject, LaunchersOpenTheInstallationsDocuments) {
  const std::string locations = "SOFTWARE\\Valtrane\\ZVXL\\Rendition Locations";
  // The key is relative to SOFTWARE, so it must match the middle of the locations path above for
  // the folder to be found.
  static_cast<CServerSettings*>(ServerApp().GetSettings())->SetRenditionKey("Valtrane\\ZVXL");
  SetText(win::HKEY_LOCAL_MACHINE, locations, "Documentation", "/opt/zvxl/doc");
  Call(CZVXLSrvAppAutoProxy::kShowValtraneWeb);
  Call(CZVXLSrvAppAutoProxy::kRunQuickTour);  // no tour folder: the "other error" message
  // A queued result is used up by the next launch, so each one is queued just before the call it
  // is meant for.
  win::QueueShellExecuteResult(win::SE_ERR_FNF);
  Call(CZVXLSrvAppAutoProxy::kRunBooksOnLine);
  win::QueueShellExecuteResult(win::SE_ERR_PNF);
  Call(CZVXLSrvAppAutoProxy::kRunBooksOnLine);

  const std::vector<win::LaunchRequest> launched = win::LaunchRequests();
  // Four calls give three requests: the tour stops before launching, while the two failed book
  // launches are still recorded.
  ASSERT_EQ(launched.size(), 3u);
  EXPECT_EQ(launched[0].file, "/opt/zvxl/doc/OnTheWeb.htm");
  EXPECT_EQ(launched[0].show, win::SW_SHOWNORMAL);
  EXPECT_EQ(launched[1].file, "/opt/zvxl/doc/zvxl_disc.pdf");
  EXPECT_EQ(launched[1].show, win::SW_SHOWMAXIMIZED);
  std::vector<std::string> messages;
  for (const win::ModalRequest& request : win::AskedModals()) {
    messages.push_back(request.text);
    EXPECT_EQ(request.style, win::MB_OK | win::MB_ICONEXCLAMATION);
  }
  EXPECT_EQ(messages, (std::vector<std::string>{
                          "An error occurred while starting the Quick Tour.",
                          "Could not find Zorvane for Excel on-line books.",
                          "Could not find the path to Zorvane for Excel on-line books."}));
}

// The books launcher without a documentation folder reports that it cannot start the book, and
// finds the folder once it is there.
TEST_F(ApplicationObject, TheBooksLauncherWithoutAFolderReportsAndLooksAgain) {
  const std::string locations = "SOFTWARE\\Valtrane\\ZVXL\\Rendition Locations";
  static_cast<CServerSettings*>(ServerApp().GetSettings())->SetRenditionKey("Valtrane\\ZVXL");
  Call(CZVXLSrvAppAutoProxy::kRunBooksOnLine);
  EXPECT_TRUE(win::LaunchRequests().empty());
  SetText(win::HKEY_LOCAL_MACHINE, locations, "Documentation", "/opt/zvxl/doc");
  // The folder is looked up again on this call, so the earlier failure is not remembered.
  Call(CZVXLSrvAppAutoProxy::kRunBooksOnLine);
  ASSERT_EQ(win::LaunchRequests().size(), 1u);
  EXPECT_EQ(win::LaunchRequests()[0].file, "/opt/zvxl/doc/zvxl_disc.pdf");
  // Only the first call left a message; the second opened the book silently.
  ASSERT_EQ(win::AskedModals().size(), 1u);
  EXPECT_EQ(win::AskedModals()[0].text,
            "An error occurred while starting Zorvane for Excel on-line books.");
}

// Provides a documentation folder, one web link and one book. Other links have no entry, which
// lets a test open one that does not exist.
class LinkMenus : public ApplicationObject {
protected:
  LinkMenus() {
    static_cast<CServerSettings*>(ServerApp().GetSettings())->SetRenditionKey("Valtrane\\ZVXL");
    const std::string product = "SOFTWARE\\Valtrane\\ZVXL";
    SetText(win::HKEY_LOCAL_MACHINE, product + "\\Rendition Locations", "Documentation",
            "/opt/zvxl/doc");
    SetText(win::HKEY_LOCAL_MACHINE, product + "\\WebSupport", "Title", "On the Web");
    SetText(win::HKEY_LOCAL_MACHINE, product + "\\WebSupport\\Home Page", "Title", "Home");
    SetText(win::HKEY_LOCAL_MACHINE, product + "\\WebSupport\\Home Page", "URL",
            "https://home.invalid/");
    SetText(win::HKEY_LOCAL_MACHINE, product + "\\Books", "Title", "Books for printing");
    // For a book the value's name is the file inside the documentation folder and its data is the
    // caption listed in the menu.
    SetText(win::HKEY_LOCAL_MACHINE, product + "\\Books", "zvxl_disc.pdf", "Discovering");
    win::SetMainWindow(kMain);
  }
  static constexpr win::HWND kMain = 55;
  std::string title_;
  std::vector<std::string> items_;
};

// Links open shown (a browser opened hidden shows the person nothing), and only once the menu
// was read; a failure to open is reported.
TEST_F(LinkMenus, AWebLinkOpensItsURLShownOnceItsMenuWasRead) {
  ServerApp().OpenHomePage();
  EXPECT_TRUE(win::LaunchRequests().empty());
  ASSERT_TRUE(ServerApp().GetValtraneOnWebMenu(title_, items_));
  EXPECT_EQ(title_, "On the Web");
  ServerApp().OpenFAQs();  // no such link: nothing
  ServerApp().OpenHomePage();
  win::QueueShellExecuteResult(win::SE_ERR_FNF);
  ServerApp().OpenHomePage();
  const std::vector<win::LaunchRequest> launched = win::LaunchRequests();
  // Of the four open calls, the one before the menu was read and the one for the absent link
  // launch nothing; the failed launch still counts, giving two.
  ASSERT_EQ(launched.size(), 2u);
  EXPECT_EQ(launched[0], (win::LaunchRequest{.owner = kMain,
                                             .verb = "open",
                                             .file = "https://home.invalid/",
                                             .show = win::SW_SHOWNORMAL}));
  ASSERT_EQ(win::AskedModals().size(), 1u);
  EXPECT_EQ(win::AskedModals()[0].text, "An error occurred while opening the Internet browser.");
}

TEST_F(LinkMenus, TheFirstBookOpensShownFromTheDocumentationFolder) {
  ServerApp().OpenDiscoverBook();
  EXPECT_TRUE(win::LaunchRequests().empty());
  ASSERT_TRUE(ServerApp().GetBooksForPrintingMenu(title_, items_));
  EXPECT_EQ(items_, std::vector<std::string>{"Discovering"});
  ServerApp().OpenDiscoverBook();
  win::QueueShellExecuteResult(win::SE_ERR_NOASSOC);
  ServerApp().OpenDiscoverBook();
  win::QueueShellExecuteResult(win::SE_ERR_FNF);
  ServerApp().OpenDiscoverBook();
  // This refusal adds no message: the four launches below leave just two, for the missing
  // association and the missing file.
  win::QueueShellExecuteResult(win::SE_ERR_ACCESSDENIED);
  ServerApp().OpenDiscoverBook();
  ASSERT_EQ(win::LaunchRequests().size(), 4u);
  EXPECT_EQ(win::LaunchRequests()[0].file, "/opt/zvxl/doc/zvxl_disc.pdf");
  EXPECT_EQ(win::LaunchRequests()[0].show, win::SW_SHOWNORMAL);
  std::vector<std::string> messages;
  for (const win::ModalRequest& request : win::AskedModals()) messages.push_back(request.text);
  EXPECT_EQ(messages, (std::vector<std::string>{
                          "Acrobat Reader needs to be installed in order to open a PDF file.",
                          "/opt/zvxl/doc/zvxl_disc.pdfThe file could not be found. Please make "
                          "sure that the file exists in the specified path."}));
}

TEST_F(LinkMenus, ContextHelpIsTheControlsPopupOrTheHelpFilesOwnForControlsOneToNine) {
  // Control 1011 with context 77 gets the popup, control 3 without a context gets the help file's
  // own topic, and control 10, just past the range and without a context, asks for nothing.
  const struct {
    int control;
    std::uint32_t context;
    bool asked;
    std::uint32_t command;
  } cases[] = {
      {1011, 77, true, win::HELP_CONTEXTPOPUP},
      {3, 0, true, win::HELP_WM_HELP},
      {10, 0, false, 0},
  };
  for (const auto& c : cases) {
    // Requests pile up across calls, so they are cleared to let each case count only its own.
    win::ClearLaunchRequests();
    ui::HELPINFO info;
    info.iCtrlId = c.control;
    // The item's handle, not the main window 55, is expected as the owner of the help request.
    info.hItemHandle = 90;
    info.dwContextId = c.context;
    ServerApp().RunContextHelp(&info);
    ASSERT_EQ(win::LaunchRequests().size(), c.asked ? 1u : 0u) << c.control;
    if (!c.asked) continue;
    EXPECT_EQ(win::LaunchRequests()[0].file, "/opt/zvxl/doc/zvxlsrv.hlp");
    EXPECT_EQ(win::LaunchRequests()[0].command, c.command);
    EXPECT_EQ(win::LaunchRequests()[0].owner, 90);
  }
}

}  // namespace
