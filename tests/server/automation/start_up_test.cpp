/*
 * Runs the server's start-up from its command line to its end and checks what it leaves in the
 * registry, the messages it shows and its exit code. InitInstance returns false for a start that
 * does its work and ends, as registering, unregistering and a plain start do, and true when the
 * server goes on running for automation. All tests share the one object behind ServerApp(), so
 * each start has to be followed by ExitInstance before the next. Resetting the registry between
 * starts stands for a new process, which sees just what was saved.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs/settings.h"
#include "ole/class_registry.h"
#include "server/automation/server_command_line.h"
#include "server/automation/server_registration.h"
#include "server/automation/zvxlsrv_app.h"
#include "server_fixture.h"
#include "support/shown_windows.h"
#include "win/registry_testing.h"

namespace {

using server_test::ServerFixture;

// Each parameter with a "/" or "-" in front sets both flags anew, so "/register" followed by
// "/other" leaves both false. "file" has no such mark and changes nothing, so "/register" before
// it still counts.
TEST(ServerCommandLine, TheLastSwitchDecidesAndCaseMatters) {
  const struct {
    std::vector<std::string> params;
    bool unregister, register_server;
  } cases[] = {
      {{"/register"}, false, true},
      {{"-register"}, false, true},
      {{"/Register"}, false, false},
      {{"register"}, false, false},
      {{"/register", "/unregister"}, true, false},
      {{"/unregister", "/register"}, false, true},
      {{"/register", "/other"}, false, false},
      {{"/register", "file"}, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.params));
    // A new object for each case, so no flag is carried over from the case before.
    CServerCommandLineInfo info;
    ParseCommandLine(info, c.params);
    EXPECT_EQ(info.unregister, c.unregister);
    EXPECT_EQ(info.register_server, c.register_server);
  }
}

class StartUp : public ServerFixture {
protected:
  // Ends a server that a test left running, also when an ASSERT stopped the test early. It runs
  // before the base class resets the registry, so closing the settings still finds this test's
  // store.
  ~StartUp() override { ServerApp().ExitInstance(); }

  bool Start(std::vector<std::string> params) { return ServerApp().InitInstance(params); }
  // A start that ends the process at once, as the command-line modes do.
  void Run(std::vector<std::string> params) {
    // An EXPECT and not an ASSERT, so the server is still ended and the registry reset when the
    // start gives the wrong answer.
    EXPECT_FALSE(Start(std::move(params)));
    ServerApp().ExitInstance();
    win::testing::ResetRegistry();  // the next start is a new process
  }

  // The texts of all message boxes since the fixture cleared the list, over every start of the
  // test, in the order they were asked.
  static std::vector<std::string> Messages() {
    std::vector<std::string> texts;
    for (const win::ModalRequest& request : win::AskedModals()) texts.push_back(request.text);
    return texts;
  }

  static std::string ClsidOf(const std::string& prog_id) {
    ole::CLSID clsid;
    if (ole::CLSIDFromProgID(prog_id, clsid) != ole::S_OK) return "<none>";
    return clsid.ToString();
  }

  // The path start-up looks for beside the program. The file exists only in tests that write it.
  std::string PumpFile() const { return (ProgramFolder() / "ZVXDPmp.DLL").string(); }

  const win::HKEY root_ = win::HKEY_CLASSES_ROOT;
  // The three ids are easily mixed up: they differ only in the second and third groups, 12A8-11D8
  // here, 12A8-11D9 for the XLServer and 12A7-11D7 for the data pump.
  const std::string application_ = "{49BD2740-12A8-11D8-A80B-0080C7564ADB}";
  const std::string xlserver_ = "{49BD2740-12A8-11D9-A80B-0080C7564ADB}";
  const std::string pump_ = "{49BD2740-12A7-11D7-A80B-0080C7564ADB}";
};

// Every key of HKEY_CLASSES_ROOT that registration may write, as "key=default".
std::vector<std::string> RegisteredKeys(win::HKEY root, const std::vector<std::string>& keys) {
  // Keeps the order of the keys asked for, so a caller can compare the whole list at once, and a
  // missing key shows up as well as a wrong text.
  std::vector<std::string> found;
  for (const std::string& key : keys) {
    const std::string text = win::ReadRegistryText(root, key, "", "<missing>");
    if (text != "<missing>") found.push_back(key + "=" + text);
  }
  return found;
}

// The second round shows that unregistering leaves nothing behind that would hinder or change a
// new registration.
TEST_F(StartUp, RegisterReadBackUnregisterAndRegisterAgain) {
  WriteProgramFile("ZVXDPmp.DLL", "pump");
  const std::string program = (ProgramFolder() / "ZVXLSrv").string();
  // The expected list below follows the same order, since RegisteredKeys answers in the order of
  // its keys. A key added to one list needs its line at the same place in the other.
  const std::vector<std::string> keys = {
      "ValtraneZVXLSrv.Application",
      "ValtraneZVXLSrv.Application\\CLSID",
      "ValtraneZVXLSrv.Application\\CurVer",
      "ValtraneZVXLSrv.Application.Mvr1",
      "ValtraneZVXLSrv.Application.Mvr1\\CLSID",
      "CLSID\\" + application_,
      "CLSID\\" + application_ + "\\LocalServer32",
      "CLSID\\" + application_ + "\\ProgID",
      "CLSID\\" + application_ + "\\VersionIndependentProgID",
      "ValtraneZVXLSrv.XLServer",
      "ValtraneZVXLSrv.XLServer\\CLSID",
      "ValtraneZVXLSrv.XLServer\\CurVer",
      "CLSID\\" + xlserver_ + "\\VersionIndependentProgID",
      "CLSID\\" + pump_,
      "CLSID\\" + pump_ + "\\InProcServer32",
      "CLSID\\" + pump_ + "\\ProgID",
      "ValtraneZVXLDataPump.DataPump.Mvr1",
      "ValtraneZVXLDataPump.DataPump.Mvr1\\CLSID",
      "ValtraneZVXLDataPump.DataPump",
      "ValtraneZVXLDataPump.DataPump\\CLSID",
      "ValtraneZVXLDataPump.DataPump\\CurVer",
      "CLSID\\" + pump_ + "\\VersionIndependentProgID",
  };
  const std::vector<std::string> registered = {
      "ValtraneZVXLSrv.Application=Valtrane Zorvane for Excel ZVXLSrv Application",
      "ValtraneZVXLSrv.Application\\CLSID=" + application_,
      "ValtraneZVXLSrv.Application\\CurVer=ValtraneZVXLSrv.Application.Mvr1",
      "ValtraneZVXLSrv.Application.Mvr1=Valtrane Zorvane for Excel ZVXLSrv Application",
      "ValtraneZVXLSrv.Application.Mvr1\\CLSID=" + application_,
      "CLSID\\" + application_ + "=Valtrane Zorvane for Excel ZVXLSrv Application",
      "CLSID\\" + application_ + "\\LocalServer32=" + program,
      "CLSID\\" + application_ + "\\ProgID=ValtraneZVXLSrv.Application.Mvr1",
      "CLSID\\" + application_ + "\\VersionIndependentProgID=ValtraneZVXLSrv.Application",
      "ValtraneZVXLSrv.XLServer=Valtrane Zorvane for Excel ZVXLSrv XLServer",
      "ValtraneZVXLSrv.XLServer\\CLSID=" + xlserver_,
      "ValtraneZVXLSrv.XLServer\\CurVer=ValtraneZVXLSrv.XLServer.Mvr1",
      "CLSID\\" + xlserver_ + "\\VersionIndependentProgID=ValtraneZVXLSrv.XLServer",
      "CLSID\\" + pump_ + "=Valtrane Zorvane for Excel Data Pump",
      "CLSID\\" + pump_ + "\\InProcServer32=" + PumpFile(),
      "CLSID\\" + pump_ + "\\ProgID=ValtraneZVXLDataPump.DataPump.Mvr1",
      "ValtraneZVXLDataPump.DataPump.Mvr1=ValtraneZVXLDataPump.DataPump.Mvr1",
      "ValtraneZVXLDataPump.DataPump.Mvr1\\CLSID=" + pump_,
      "ValtraneZVXLDataPump.DataPump=Valtrane Zorvane for Excel Data Pump",
      "ValtraneZVXLDataPump.DataPump\\CLSID=" + pump_,
      "ValtraneZVXLDataPump.DataPump\\CurVer=ValtraneZVXLDataPump.DataPump.Mvr1",
      "CLSID\\" + pump_ + "\\VersionIndependentProgID=ValtraneZVXLDataPump.DataPump",
  };

  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    Run({"/register"});
    EXPECT_EQ(RegisteredKeys(root_, keys), registered);
    EXPECT_EQ(ClsidOf("ValtraneZVXLSrv.Application"), application_);
    EXPECT_EQ(ClsidOf("ValtraneZVXLSrv.XLServer"), xlserver_);
    EXPECT_EQ(ClsidOf("ValtraneZVXLDataPump.DataPump"), pump_);
    EXPECT_TRUE(Messages().empty());

    Run({"-unregister"});
    EXPECT_EQ(RegisteredKeys(root_, keys), std::vector<std::string>{});
    // The list above judges keys by their default text; this asks whether the key itself is gone.
    EXPECT_FALSE(KeyExists(root_, "CLSID\\" + application_));
    // Unregistering also removes the user's preferences. The check comes after ExitInstance, so it
    // would notice if closing the settings wrote them back.
    EXPECT_FALSE(KeyExists(win::HKEY_CURRENT_USER, "Software\\Valtrane\\Zorvane for Excel"));
  }
}

// Three kinds of foreign content must survive: a class id replaced by another program's, an extra
// value in one of the server's keys, and an extra subkey below the data pump's. The last check
// shows that the server's own keys still go.
TEST_F(StartUp, UnregisterKeepsWhatBelongsToOthers) {
  WriteProgramFile("ZVXDPmp.DLL", "pump");
  Run({"/register"});
  const std::string other = "{00000000-0000-0000-0000-000000000001}";
  SetText(root_, "ValtraneZVXLSrv.XLServer\\CLSID", "", other);
  SetText(root_, "CLSID\\" + application_ + "\\LocalServer32", "ThreadingModel", "Apartment");
  SetText(root_, "CLSID\\" + pump_ + "\\InProcServer32\\Extra", "", "theirs");

  Run({"/unregister"});
  EXPECT_EQ(Text(root_, "ValtraneZVXLSrv.XLServer\\CLSID"), other);
  EXPECT_EQ(Text(root_, "CLSID\\" + application_ + "\\LocalServer32", "ThreadingModel"),
            "Apartment");
  EXPECT_EQ(Text(root_, "CLSID\\" + pump_ + "\\InProcServer32\\Extra"), "theirs");
  EXPECT_FALSE(KeyExists(root_, "ValtraneZVXLSrv.Application"));
}

// The data pump is registered after the server's classes, and its failure does not undo them. Its
// file is looked for before its keys are written, so no half-made class stays behind.
TEST_F(StartUp, AMissingDataPumpIsTheOnlyMessageAndTheServerKeysStay) {
  Run({"/register"});
  EXPECT_EQ(Messages(),
            std::vector<std::string>{"Error while registering ZVXLDataPump DLL: cannot find " +
                                     PumpFile() + "."});
  EXPECT_EQ(ClsidOf("ValtraneZVXLSrv.Application"), application_);
  EXPECT_FALSE(KeyExists(root_, "CLSID\\" + pump_));
}

// The order of the steps decides what is left: the Application keys come before the failing
// XLServer key and stay, while the data pump comes after it and is not reached. Its file is
// present, so a missing file cannot be the reason.
TEST_F(StartUp, AFailedKeyShowsItsStepsMessageAndEndsTheProcedure) {
  WriteProgramFile("ZVXDPmp.DLL", "pump");
  ASSERT_TRUE(win::testing::FailRegistryCallsOn("HKEY_CLASSES_ROOT\\ValtraneZVXLSrv.XLServer",
                                                win::ERROR_ACCESS_DENIED));
  EXPECT_FALSE(Start({"/register"}));
  EXPECT_EQ(Messages(), std::vector<std::string>{"Error while registering ZVXLSrv.XLServer: failed "
                                                 "to create registry entry in HKEY_CLASSES_ROOT."});
  EXPECT_EQ(Text(root_, "ValtraneZVXLSrv.Application\\CLSID"), application_);
  EXPECT_FALSE(KeyExists(root_, "CLSID\\" + pump_));
}

TEST_F(StartUp, AutomationServiceRegistersTheFactoriesAndWritesNothing) {
  for (const char* mode : {"/Embedding", "-Automation"}) {
    SCOPED_TRACE(mode);
    ASSERT_TRUE(Start({mode}));
    // With no CLSID key at all, the object created below can only come from the factory the
    // running server has registered.
    EXPECT_FALSE(KeyExists(root_, "CLSID"));
    ole::DispatchPtr application;
    EXPECT_EQ(ole::CoCreateInstance(*ole::Guid::Parse(application_), application), ole::S_OK);
    ole::DispatchPtr second;  // single use: a second object needs a new server process
    EXPECT_NE(ole::CoCreateInstance(*ole::Guid::Parse(application_), second), ole::S_OK);
    // Released before the server ends, so no object outlives the server that made it.
    application.Reset();
    ServerApp().ExitInstance();
  }
}

// Preferences changed in the session are saved as the server ends; when they cannot be (a full
// disk), the exit code says the run failed, and the program ends with it.
TEST_F(StartUp, PreferencesThatCannotBeSavedAtTheEndFailTheExitCode) {
  for (const bool saved : {true, false}) {
    SCOPED_TRACE(saved);
    ASSERT_TRUE(Start({"/Embedding"}));
    CSettings* settings = ServerApp().GetSettings();
    ASSERT_NE(settings, nullptr);
    // The home folder is shared by both rounds, so the value must differ from the stored one or
    // the setter would change nothing. The first round finds the default 1, sets 3 and saves it;
    // the second finds 3, sets 4 and fails to save, so the next start reads 3 again.
    const std::int32_t undos = settings->GetMaxUndos() == 3 ? 4 : 3;
    settings->SetMaxUndos(undos);
    // Far more failures than one exit should need, so that trying again cannot turn the failed
    // save into a success.
    if (!saved) win::testing::FailNextRegistrySaves(100, win::ERROR_CANTWRITE);
    EXPECT_EQ(ServerApp().ExitInstance(), saved ? 0 : 1);
    // Forgets what is in memory, so the next start shows what really reached the file.
    win::testing::ResetRegistry();
    ASSERT_TRUE(Start({"/Embedding"}));
    EXPECT_EQ(ServerApp().GetSettings()->GetMaxUndos() == undos, saved);
    EXPECT_EQ(ServerApp().ExitInstance(), 0);  // nothing changed, nothing to save
  }
}

TEST_F(StartUp, APlainStartShowsTheAboutBoxAndRefreshesOnlyTheStandardRegistration) {
  // Has to exist before the start, so that it sees the window shown during it.
  zvtest::ShownWindows shown;
  Run({});
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(shown.names, std::vector<std::string>{"CAboutBox"});
  EXPECT_EQ(ClsidOf("ValtraneZVXLSrv.Application.Mvr1"), application_);
  // CurVer is among the keys that "/register" writes. Its absence shows that a plain start does
  // not run the full registration.
  EXPECT_FALSE(KeyExists(root_, "ValtraneZVXLSrv.Application\\CurVer"));
}

// The key is the company and the name from the profile joined by a backslash, so "Valtrane" and
// "ZVXL" give "Valtrane\ZVXL". Without a profile both parts are empty and just the backslash is
// left.
TEST_F(StartUp, TheRenditionKeyComesFromTheProfileBesideTheProgram) {
  const std::string profile =
      "[Rendition]\nBase Rendition Company=Valtrane\n"
      "Base Rendition Name=ZVXL\n";
  const struct {
    const char* name;
    std::string profile;
    std::string key;
  } cases[] = {{"missing", "", "\\"}, {"filled", profile, "Valtrane\\ZVXL"}};
  // The case without a profile has to come first: a file written to the program folder stays there
  // for the cases after it.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.profile.empty()) WriteProgramFile("rendition.cfg", c.profile);
    ASSERT_TRUE(Start({"/Embedding"}));
    // The name is the same whether or not the file exists.
    EXPECT_EQ(ServerApp().ProfileName(), (ProgramFolder() / "rendition.cfg").string());
    EXPECT_EQ(static_cast<CServerSettings*>(ServerApp().GetSettings())->GetRenditionKey(), c.key);
    ServerApp().ExitInstance();
  }
}

}  // namespace
