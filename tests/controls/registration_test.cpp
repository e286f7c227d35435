/*
 * Registers and unregisters the flyout control's module against a test registry and checks which
 * keys under HKEY_CLASSES_ROOT remain. The fixture resets the registry around each test, which
 * then calls the module's entry points directly and reads the results back. Recorded modal windows
 * are checked too, so a call that must stay quiet is tested as well as one that must report an
 * error.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/control_module.h"
#include "flyout/flyout_module.h"
#include "ole/class_registry.h"
#include "win/error_codes.h"
#include "win/modal_testing.h"
#include "win/registry.h"
#include "win/registry_testing.h"

namespace {

constexpr const char* kProgId = "ValtraneZVXFlyout.ZVFlyoutCtrl";
constexpr const char* kVersioned = "ValtraneZVXFlyout.ZVFlyoutCtrl.Mvr1";
constexpr const char* kClsid = "{49BD2740-12A7-11D4-A80B-0080C7564ADB}";

std::string DefaultOf(const std::string& path) {
  return win::ReadRegistryText(win::HKEY_CLASSES_ROOT, path, "", "<none>");
}

class RegistrationTest : public ::testing::Test {
protected:
  RegistrationTest() {
    win::testing::ResetRegistry();
    zvflyout::DllUnregisterServer();
    // Cleared last, so that nothing asked during the set-up above counts in a test's own look at
    // AskedModals.
    win::ClearAskedModals();
  }
  ~RegistrationTest() override { win::testing::ResetRegistry(); }
};

TEST_F(RegistrationTest, RegisteringTwiceLeavesOneSetOfKeys) {
  ASSERT_EQ(zvflyout::Clsid().ToString(), kClsid);
  EXPECT_EQ(zvflyout::DllRegisterServer(), ole::S_OK);
  // The second call runs over the keys of the first and must still succeed; everything below is
  // read after both.
  EXPECT_EQ(zvflyout::DllRegisterServer(), ole::S_OK);

  EXPECT_EQ(DefaultOf(kProgId), "Valtrane Zorvane for Excel Flyout Control");
  EXPECT_EQ(DefaultOf(std::string(kProgId) + "\\CLSID"), kClsid);
  EXPECT_EQ(DefaultOf(std::string(kProgId) + "\\CurVer"), kVersioned);
  // The names cross over: the plain ProgID's CurVer gives the versioned name, while the class key
  // holds the versioned name under ProgID and the plain one here.
  EXPECT_EQ(DefaultOf(std::string("CLSID\\") + kClsid + "\\VersionIndependentProgID"), kProgId);
  EXPECT_EQ(DefaultOf(std::string("CLSID\\") + kClsid + "\\ProgID"), kVersioned);
  EXPECT_EQ(win::ReadRegistryText(win::HKEY_CLASSES_ROOT,
                                  std::string("CLSID\\") + kClsid + "\\InprocServer32",
                                  "ThreadingModel", ""),
            "Apartment");
  EXPECT_EQ(DefaultOf("CLSID\\{4B92CD96-C5B4-11D2-8B84-00A0C9421C6F}"), "ZVFlyout Property Page");
  EXPECT_EQ(DefaultOf("TypeLib\\{4B92CD92-C5B4-11D2-8B84-00A0C9421C6F}\\1.0"),
            "ZVFlyout ActiveX Control module");
  EXPECT_TRUE(win::AskedModals().empty());

  ole::CLSID through_prog_id;
  EXPECT_EQ(ole::CLSIDFromProgID(kProgId, through_prog_id), ole::S_OK);
  EXPECT_EQ(through_prog_id, zvflyout::Clsid());

  // One call undoes both registrations, so they are not counted.
  EXPECT_EQ(zvflyout::DllUnregisterServer(), ole::S_OK);
  for (const std::string& path :
       {std::string(kProgId), std::string(kVersioned), std::string("CLSID\\") + kClsid,
        std::string("TypeLib\\{4B92CD92-C5B4-11D2-8B84-00A0C9421C6F}")})
    EXPECT_EQ(DefaultOf(path), "<none>") << path;
}

TEST_F(RegistrationTest, AProgIdTakenOverByAnotherClassIsLeftAlone) {
  ASSERT_EQ(zvflyout::DllRegisterServer(), ole::S_OK);
  const std::string foreign = "{11111111-2222-3333-4444-555555555555}";
  // Only the CLSID under the ProgID changes hands. CurVer still holds this control's value, yet it
  // must survive along with the foreign CLSID, while the control's own class key goes.
  win::WriteRegistryText(win::HKEY_CLASSES_ROOT, std::string(kProgId) + "\\CLSID", "", foreign);

  EXPECT_EQ(zvflyout::DllUnregisterServer(), ole::S_OK);
  EXPECT_EQ(DefaultOf(std::string(kProgId) + "\\CLSID"), foreign);
  EXPECT_EQ(DefaultOf(std::string(kProgId) + "\\CurVer"), kVersioned);
  EXPECT_EQ(DefaultOf(std::string("CLSID\\") + kClsid + "\\VersionIndependentProgID"), "<none>");
  EXPECT_EQ(DefaultOf(std::string("CLSID\\") + kClsid), "<none>");
}

TEST_F(RegistrationTest, UnregisteringWhatIsNotThereSucceedsQuietly) {
  EXPECT_EQ(zvflyout::DllUnregisterServer(), ole::S_OK);
  EXPECT_TRUE(win::AskedModals().empty());
}

TEST_F(RegistrationTest, AKeyThatCannotBeWrittenIsReportedTwice) {
  ASSERT_TRUE(win::testing::FailRegistryCallsOn(
      std::string("HKEY_CLASSES_ROOT\\") + kProgId + "\\CurVer", win::ERROR_ACCESS_DENIED));
  EXPECT_EQ(zvflyout::DllRegisterServer(), SELFREG_E_CLASS);
  // The two reports are the returned SELFREG_E_CLASS and a message, hence one modal here, not two.
  const auto asked = win::AskedModals();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].text,
            "Error while registering ZVXL Flyout control: failed to create registry entry in "
            "HKEY_CLASSES_ROOT.");
}

}  // namespace
