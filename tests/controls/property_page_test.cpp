// Each control's one property page, as a container reaches it: the page class the control names,
// made by the module's page factory and shown in a properties dialog, and its registration.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/control_module.h"
#include "common/control_prop_page.h"
#include "common/ole_control.h"
#include "flyout/flyout_module.h"
#include "line/line_module.h"
#include "navigator/navigator_module.h"
#include "ole/class_registry.h"
#include "tree/tree_module.h"
#include "ui/modal_loop.h"
#include "ui/property_sheet.h"
#include "ui/window_text.h"
#include "win/registry.h"
#include "win/registry_testing.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

struct PageCase {
  const char* control;
  const ControlModule& (*module)();
  const char* clsid;
  const char* prog_id;
  const char* name;  // its registration's
  const char* module_file;
};

const PageCase kPages[] = {
    {"ZVNavigator", &zvnavigator::Module, "{1DF22006-C801-11D2-8B85-00A0C9421C6F}",
     "ZVNAVIGATOR.ZVNavigatorPropPage.1", "ZVNavigator Property Page", "ZVNavigator.ocx"},
    {"ZVTree", &zvtree::Module, "{EA4F8C7A-C67B-11D2-B434-00A0C94215AD}",
     "ZVTREE.ZVTreePropPage.1", "ZVTree Property Page", "ZVTree.ocx"},
    {"ZVLine", &zvline::Module, "{CA516DA6-C65F-11D2-8B84-00A0C9421C6F}",
     "ZVLINE.ZVLinePropPage.1", "ZVLine Property Page", "ZVLine.ocx"},
    {"ZVFlyout", &zvflyout::Module, "{4B92CD96-C5B4-11D2-8B84-00A0C9421C6F}",
     "ZVFLYOUT.ZVFlyoutPropPage.1", "ZVFlyout Property Page", "ZVFlyout.ocx"},
};

// Describes the properties dialog while it is open, then closes it.
class Describe : public ui::InputSource {
public:
  bool Step(const ui::ModalRun& run) override {
    if (!text.empty()) return false;
    text = ui::DescribeWindow(run.window);
    return false;
  }
  std::string text;
};

// The four modules live in one process, each with its own template 200 and string 200: every
// page must show its own module's.
TEST(ControlPropertyPage, EachControlsPageIsMadeByItsFactoryOverItsModulesTemplate) {
  for (const PageCase& c : kPages) {
    SCOPED_TRACE(c.control);
    const ControlModule& module = c.module();
    EXPECT_EQ(module.PageClsid().ToString(), c.clsid);
    EXPECT_STREQ(module.PageProgId(), c.prog_id);

    ole::DispatchPtr control;
    ASSERT_EQ(ole::CoCreateInstance(module.Clsid(), control), ole::S_OK);
    EXPECT_THAT(ole::QueryInterface<COleControl>(control)->GetPages(),
                ElementsAre(module.PageClsid()));

    ole::DispatchPtr made;
    ASSERT_EQ(ole::CoCreateInstance(module.PageClsid(), made), ole::S_OK);
    const auto page = ole::QueryInterface<CControlPropPage>(made);
    ASSERT_TRUE(page);
    ui::CPropertySheet sheet("Properties");
    sheet.AddPage(page.Get());
    Describe shown;
    ui::InputSourceScope scope(shown);
    testing::internal::CaptureStderr();
    sheet.DoModal();
    testing::internal::GetCapturedStderr();
    EXPECT_THAT(shown.text, HasSubstr("  12320 pages: >General\n"));
    EXPECT_THAT(shown.text, HasSubstr("  TODO: Place controls to manipulate properties of " +
                                      std::string(c.control) + " Control on this dialog.\n"));
  }
}

std::string DefaultOf(const std::string& path) {
  return win::ReadRegistryText(win::HKEY_CLASSES_ROOT, path, "", "<none>");
}

// The page's registration is its class key, named by string 2; its ProgID is the factory's only.
TEST(ControlPropertyPage, RegisteringWritesThePagesClassAndUnregisteringRemovesIt) {
  win::testing::ResetRegistry();
  for (const PageCase& c : kPages) {
    SCOPED_TRACE(c.control);
    const ControlModule& module = c.module();
    const std::string key = std::string("CLSID\\") + c.clsid;
    ASSERT_EQ(module.DllRegisterServer(), ole::S_OK);
    EXPECT_EQ(DefaultOf(key), c.name);
    EXPECT_EQ(DefaultOf(key + "\\InprocServer32"), c.module_file);
    EXPECT_EQ(DefaultOf(c.prog_id), "<none>");

    ASSERT_EQ(module.DllUnregisterServer(), ole::S_OK);
    EXPECT_EQ(DefaultOf(key), "<none>");
    EXPECT_EQ(DefaultOf(key + "\\InprocServer32"), "<none>");
  }
  win::testing::ResetRegistry();
}

}  // namespace
