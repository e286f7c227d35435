/*
 * Follows a class id or ProgID to an object: CoCreateInstance asks a factory registered through
 * CoRegisterClassObject, and falls back on starting the server named under LocalServer32 when no
 * factory is left. The starter only launches; the object still has to come from a factory
 * registered by the time it returns. Registrations and the starter outlive a single test, so the
 * fixture records its cookies and undoes both at the end. Failures come back as a status, with the
 * output pointer left null.
 */
#include "ole/class_registry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "counted_object.h"
#include "ole/ref.h"
#include "win/exception.h"
#include "win/registry.h"

namespace {

const ole::CLSID kServerClass = *ole::Guid::Parse("{49BD2740-12A8-11D9-A80B-0080C7564ADB}");
const ole::CLSID kAppClass = *ole::Guid::Parse("{49BD2740-12A8-11D8-A80B-0080C7564ADB}");

class ClassRegistry : public ::testing::Test {
protected:
  // The factories capture this fixture and a starter may capture a test's locals, so both must be
  // gone before a later test can reach them.
  ~ClassRegistry() override {
    for (std::uint32_t cookie : cookies_) ole::CoRevokeClassObject(cookie);
    ole::SetServerStarter(nullptr);
  }

  // ASSERT_EQ returns from this helper alone, so after a failed registration no cookie is stored
  // and the calling test goes on.
  void Register(const ole::CLSID& clsid, ole::ClassUse use) {
    std::uint32_t cookie = 0;
    ASSERT_EQ(ole::CoRegisterClassObject(clsid, [this] { return MakeObject(); }, use, cookie),
              ole::S_OK);
    cookies_.push_back(cookie);
  }

  ole::DispatchPtr MakeObject() {
    ++made_;
    return ole::DispatchPtr(ole::MakeRef<ole_test::CountedObject>(destroyed_));
  }

  // The path is written as the key's default value, which is the one with the empty name.
  static void RegisterLocalServer(const ole::CLSID& clsid) {
    const std::string key = "CLSID\\" + clsid.ToString() + "\\LocalServer32";
    ASSERT_EQ(win::WriteRegistryText(win::HKEY_CLASSES_ROOT, key, "", "/opt/zvxl/ZVXLSrv"),
              static_cast<std::int32_t>(win::ERROR_SUCCESS));
  }

  std::vector<std::uint32_t> cookies_;
  int made_ = 0;
  int destroyed_ = 0;
};

TEST_F(ClassRegistry, MultipleUseFactoryServesEveryRequestUntilRevoked) {
  Register(kServerClass, ole::ClassUse::MultipleUse);
  ole::DispatchPtr first, second;
  EXPECT_EQ(ole::CoCreateInstance(kServerClass, first), ole::S_OK);
  EXPECT_EQ(ole::CoCreateInstance(kServerClass, second), ole::S_OK);
  EXPECT_TRUE(first && second && !(first == second));
  EXPECT_EQ(made_, 2);

  // A cookie is good for one revocation. Clearing the list afterwards keeps the destructor from
  // revoking it again.
  EXPECT_EQ(ole::CoRevokeClassObject(cookies_.front()), ole::S_OK);
  EXPECT_EQ(ole::CoRevokeClassObject(cookies_.front()), ole::E_INVALIDARG);
  cookies_.clear();
  ole::DispatchPtr third;
  // This class has no LocalServer32 key, so the answer is "not registered" rather than a failure
  // to start a server.
  EXPECT_EQ(ole::CoCreateInstance(kServerClass, third), ole::REGDB_E_CLASSNOTREG);
  EXPECT_FALSE(third);
}

TEST_F(ClassRegistry, SingleUseFactoryNeedsANewServerForTheSecondObject) {
  Register(kAppClass, ole::ClassUse::SingleUse);
  RegisterLocalServer(kAppClass);
  ole::DispatchPtr first, second;
  ASSERT_EQ(ole::CoCreateInstance(kAppClass, first), ole::S_OK);
  // The first object used up the factory. A server is on record, but no starter is set yet, so the
  // launch itself fails.
  EXPECT_EQ(ole::CoCreateInstance(kAppClass, second), ole::CO_E_SERVER_EXEC_FAILURE);

  std::vector<std::string> started;
  ole::SetServerStarter([&](const ole::CLSID& clsid, const std::string& command_line) {
    EXPECT_EQ(clsid, kAppClass);
    started.push_back(command_line);
    Register(kAppClass, ole::ClassUse::SingleUse);  // what the new server does at start-up
    return ole::S_OK;
  });
  EXPECT_EQ(ole::CoCreateInstance(kAppClass, second), ole::S_OK);
  // The starter receives the registered path with " /Embedding" appended, and the single entry
  // shows that one request launches one server.
  EXPECT_EQ(started, std::vector<std::string>{"/opt/zvxl/ZVXLSrv /Embedding"});
  EXPECT_FALSE(first == second);
}

// A starter that reports success is not enough: with no factory registered afterwards, the request
// fails as if the launch had.
TEST_F(ClassRegistry, ServerThatDoesNotRegisterTheClassFails) {
  RegisterLocalServer(kAppClass);
  ole::SetServerStarter([](const ole::CLSID&, const std::string&) { return ole::S_OK; });
  ole::DispatchPtr object;
  EXPECT_EQ(ole::CoCreateInstance(kAppClass, object), ole::CO_E_SERVER_EXEC_FAILURE);
}

TEST_F(ClassRegistry, FailingFactoriesAnswerAStatus) {
  struct Case {
    ole::ClassFactory factory;
    ole::HRESULT expected;
  };
  const Case cases[] = {
      {[] { return ole::DispatchPtr(); }, ole::E_FAIL},
      {[]() -> ole::DispatchPtr { throw win::MemoryException(); }, ole::E_OUTOFMEMORY},
      {[]() -> ole::DispatchPtr { throw win::PlatformException("no"); }, ole::E_FAIL},
  };
  // Each factory is revoked before the next is registered for the same class, so a request can't
  // be served by the one from the previous case.
  for (const Case& c : cases) {
    std::uint32_t cookie = 0;
    ASSERT_EQ(ole::CoRegisterClassObject(kServerClass, c.factory, ole::ClassUse::MultipleUse, cookie),
              ole::S_OK);
    ole::DispatchPtr object;
    EXPECT_EQ(ole::CoCreateInstance(kServerClass, object), c.expected);
    ole::CoRevokeClassObject(cookie);
  }
  std::uint32_t cookie = 0;
  // A null factory is refused at registration, not at the first request.
  EXPECT_EQ(ole::CoRegisterClassObject(kServerClass, nullptr, ole::ClassUse::MultipleUse, cookie),
            ole::E_INVALIDARG);
}

TEST_F(ClassRegistry, ProgIDsResolveThroughTheRegistry) {
  auto set = [](const std::string& key, const std::string& text) {
    ASSERT_EQ(win::WriteRegistryText(win::HKEY_CLASSES_ROOT, key, "", text),
              static_cast<std::int32_t>(win::ERROR_SUCCESS));
  };
  set("ValtraneZVXLSrv.XLServer.Mvr1\\CLSID", kServerClass.ToString());
  set("ValtraneZVXLSrv.XLServer\\CurVer", "ValtraneZVXLSrv.XLServer.Mvr1");
  set("Broken.Class\\CLSID", "not a class id");
  set("Dangling.Class\\CurVer", "Missing.Class.1");

  struct Case {
    const char* prog_id;
    ole::HRESULT expected;
  };
  // A ProgID needs a CLSID key, its own or that of the name in CurVer. Unreadable ids, a CurVer
  // that leads nowhere and unknown names all end in the same status.
  const Case cases[] = {
      {"ValtraneZVXLSrv.XLServer.Mvr1", ole::S_OK},
      {"valtranezvxlsrv.xlserver", ole::S_OK},  // through CurVer, names without regard to case
      {"Broken.Class", ole::CO_E_CLASSSTRING},
      {"Dangling.Class", ole::CO_E_CLASSSTRING},
      {"Unknown.Class", ole::CO_E_CLASSSTRING},
  };
  for (const Case& c : cases) {
    ole::CLSID clsid;
    EXPECT_EQ(ole::CLSIDFromProgID(c.prog_id, clsid), c.expected) << c.prog_id;
    if (c.expected == ole::S_OK) {
      EXPECT_EQ(clsid, kServerClass) << c.prog_id;
    }
  }
}

}  // namespace
