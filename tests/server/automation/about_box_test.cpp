// The About box the Application object's About shows: the product's texts, its picture with the
// background showing through, and its two buttons.
#include "server/automation/about_box.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "server/automation/server_about_box.h"
#include "server/automation/server_settings.h"
#include "server/automation/transparent_bitmap.h"
#include "server/automation/zvxlsrv_app.h"
#include "server_fixture.h"
#include "ui/modal_loop.h"
#include "ui/user_input.h"
#include "ui/window_api.h"

namespace {

using server_test::ServerFixture;

// Runs the body on the box once it is open, then closes it.
class WhileOpen : public ui::InputSource {
public:
  explicit WhileOpen(std::function<void(ui::HWND)> body) : body_(std::move(body)) {}
  bool Step(const ui::ModalRun& run) override {
    // Once the body has run there is no more input to give.
    if (!body_) return false;
    // The body is emptied before it is called, so a further step during the call, such as for a
    // message the body brings up, cannot run it a second time.
    std::exchange(body_, nullptr)(run.window);
    return ui::PressButton(run.window, ui::IDOK);
  }

private:
  std::function<void(ui::HWND)> body_;
};

class AboutBox : public ServerFixture {
protected:
  // The application is started for each test and ended in the destructor, so no test sees the
  // state of another's instance.
  AboutBox() { ServerApp().InitInstance(std::vector<std::string>{"/Automation"}); }
  ~AboutBox() override { ServerApp().ExitInstance(); }

  // Shows the box as the Application's About does, with the body run while it is open.
  void Show(std::function<void(ui::HWND)> body) {
    // The source is declared before the scope that refers to it, so it is destroyed after it.
    // OnAppAbout returns once the box has closed, and a test can check the effects of the body
    // right after Show.
    WhileOpen open(std::move(body));
    ui::InputSourceScope scope(open);
    ServerApp().OnAppAbout();
  }

  static std::string Text(ui::HWND box, int id) {
    return ui::GetWindowText(ui::GetDlgItem(box, id));
  }
};

TEST_F(AboutBox, ShowsTheProductsNameVersionDateAndNotices) {
  Show([](ui::HWND box) {
    EXPECT_EQ(ui::GetWindowText(box), "About Zorvane for Excel");
    EXPECT_EQ(Text(box, CAboutBox::IDC_NAME), "Valtrane Zorvane for Excel");
    // Release 0 adds no letter, so the version is followed directly by the build number, 41.
    EXPECT_EQ(Text(box, CAboutBox::IDC_VERSION), "6.6 41");
    EXPECT_EQ(Text(box, CAboutBox::IDC_DATE), "2000-01-14");
    EXPECT_THAT(Text(box, CAboutBox::IDC_COPYRIGHT_NOTICE), ::testing::HasSubstr("Copyright"));
    EXPECT_THAT(Text(box, CAboutBox::IDC_LEGAL_NOTICE), ::testing::HasSubstr("copyright law"));
  });
}

// The picture has no colour table (24 bits a pixel); its magenta still shows the background.
TEST_F(AboutBox, ThePicturesMagentaShowsTheBackground) {
  Show([](ui::HWND box) {
    // The cast gives null unless the control is really wrapped by the class that draws with
    // transparency, so this also checks how the box set up its picture.
    const auto* picture = dynamic_cast<const CTransparentBitmap*>(
        ui::CWnd::FromHandle(ui::GetDlgItem(box, CAboutBox::IDC_PICTURE)));
    ASSERT_NE(picture, nullptr);
    constexpr std::uint32_t kBackground = 0xC0C0C0;
    const std::vector<std::uint32_t> shown = picture->Render(kBackground);
    const auto width = static_cast<std::size_t>(picture->Width());
    ASSERT_EQ(shown.size(), width * static_cast<std::size_t>(picture->Height()));
    EXPECT_EQ(shown.front(), kBackground);                        // a corner
    // Half the pixels plus half a row lands mid-row in the middle: a 4 by 4 picture gives 8 + 2 =
    // 10, which is row 2, column 2.
    EXPECT_NE(shown[shown.size() / 2 + width / 2], kBackground);  // the middle
    // No pixel may keep the key colour, wherever it lies in the picture.
    EXPECT_EQ(std::count(shown.begin(), shown.end(), CTransparentBitmap::kKeyColour), 0);
  });
}

TEST_F(AboutBox, SystemInfoIsOfferedOnlyWhenItsProgramExists) {
  const std::string key = "SOFTWARE\\MICROSOFT\\SHARED TOOLS\\MSINFO";
  const std::string program = (home_.path() / "msinfo32").string();
  SetText(win::HKEY_LOCAL_MACHINE, key, "Path", program);
  // The registry already names the program, but the file does not exist yet, so the button must be
  // disabled.
  Show([](ui::HWND box) {
    EXPECT_FALSE(ui::IsWindowEnabled(ui::GetDlgItem(box, CAboutBox::IDC_SYSTEM_INFO)));
  });
  std::ofstream(program) << "program";
  // The box is opened anew and now finds the file, so the same button takes the click.
  Show([](ui::HWND box) {
    EXPECT_TRUE(ui::ClickButton(ui::GetDlgItem(box, CAboutBox::IDC_SYSTEM_INFO)));
  });
  const std::vector<win::LaunchRequest> launched = win::LaunchRequests();
  ASSERT_EQ(launched.size(), 1u);
  EXPECT_EQ(launched[0].command_line, program);
  EXPECT_EQ(launched[0].show, win::SW_SHOW);
}

TEST_F(AboutBox, CopyrightOpensTheDocumentationsFileOrSaysWhyNot) {
  auto press_copyright = [](ui::HWND box) {
    ui::ClickButton(ui::GetDlgItem(box, CAboutBox::IDC_COPYRIGHT));
  };
  Show(press_copyright);  // no documentation folder: nothing happens
  EXPECT_TRUE(win::LaunchRequests().empty());

  // The rendition key is the part of the registry path between SOFTWARE and "Rendition Locations",
  // so it has to match the key written next.
  static_cast<CServerSettings*>(ServerApp().GetSettings())->SetRenditionKey("Valtrane\\ZVXL");
  SetText(win::HKEY_LOCAL_MACHINE, "SOFTWARE\\Valtrane\\ZVXL\\Rendition Locations", "Documentation",
          "/opt/zvxl/doc");
  Show(press_copyright);
  // Queued after the second showing, so that launch succeeds and only the third one fails with
  // file not found.
  win::QueueShellExecuteResult(win::SE_ERR_FNF);
  Show(press_copyright);
  const std::vector<win::LaunchRequest> launched = win::LaunchRequests();
  // The failed attempt is recorded as well, which makes two requests; the first showing made none.
  ASSERT_EQ(launched.size(), 2u);
  EXPECT_EQ(launched[0].file, "/opt/zvxl/doc/cpyright.hlp");
  EXPECT_EQ(launched[0].verb, "open");
  bool told = false;
  // Looks through all the modals asked for, so the message's place among them does not matter.
  for (const win::ModalRequest& request : win::AskedModals())
    told = told || request.text == "Could not find the copyright file.";
  EXPECT_TRUE(told);
}

// A product description with a release letter and a version suffix.
class LetteredProduct : public CServerProductInfo {
public:
  LetteredProduct(std::int32_t release, std::string suffix)
      : release_(release), suffix_(std::move(suffix)) {}
  void GetVersion(std::int32_t& major, std::int32_t& minor, std::int32_t& release,
                  std::int32_t& build) override {
    // The base fills in all four numbers first; only the release is then replaced, so the major,
    // minor and build stay the product's own.
    CServerProductInfo::GetVersion(major, minor, release, build);
    release = release_;
  }
  std::string GetVersionSuffix() override { return suffix_; }

private:
  std::int32_t release_;
  std::string suffix_;
};

TEST(AboutBoxTexts, VersionAndBuildDate) {
  // Release 1 becomes the letter "a" after the minor number, and release 0 gives none. A suffix
  // follows the build after " - ".
  EXPECT_EQ(VersionText(*std::make_unique<LetteredProduct>(1, "")), "6.6a 41");
  EXPECT_EQ(VersionText(*std::make_unique<LetteredProduct>(0, "beta")), "6.6 41 - beta");
  const struct {
    const char* text;
    // The texts have the form of the compiler's __DATE__, which pads a day below 10 with a space.
    // An unknown month gives 0 while the day and year are still read; a text that is too short
    // gives 0 for all three.
    std::int32_t year, month, day;
  } dates[] = {{"Jan 14 2000", 2000, 1, 14},
               {"Dec  5 1999", 1999, 12, 5},
               {"Foo 01 2001", 2001, 0, 1},
               {"Jan", 0, 0, 0}};
  for (const auto& d : dates) {
    SCOPED_TRACE(d.text);
    // Starting from -1 shows that the zeros are written by the parser and not left over.
    std::int32_t year = -1, month = -1, day = -1;
    ParseBuildDate(d.text, year, month, day);
    EXPECT_EQ(year, d.year);
    EXPECT_EQ(month, d.month);
    EXPECT_EQ(day, d.day);
  }
}

}  // namespace
