// A spreadsheet of one version with two workbooks, the test preferences planted in the server
// application, and a server made through its class: requests go through dispatch as the add-in
// sends them.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "excel/application.h"
#include "excel/workbook.h"
#include "excel/worksheet.h"
#include "nodes/support/test_cube.h"
#include "ole/dispatch_driver.h"
#include "ole/ole_exception.h"
#include "server/automation/xl_server.h"
#include "server/automation/zvxlsrv_app_testing.h"
#include "server/support/test_settings.h"
#include "win/modal_testing.h"
#include "zvds/zvds_testing.h"

namespace xlserver_test {

using nodes_test::SamplePath;

// Runs the call, which must raise the automation exception with that code and text.
template <class Call>
void ExpectRaises(Call call, std::uint16_t code, const std::string& text) {
  try {
    call();
    ADD_FAILURE() << "no exception";
  } catch (const ole::DispatchException& e) {
    EXPECT_EQ(e.Code(), code);
    EXPECT_EQ(e.Description(), text);
  }
}

class ServerFixture : public ::testing::Test {
protected:
  explicit ServerFixture(excel::Version version = excel::Version::kExcel97)
      : app_(ole::MakeRef<excel::Application>(version)),
        book_(app_->AddWorkbook()),
        other_book_(app_->AddWorkbook()) {
    win::ClearAskedModals();
    server_ = ole::MakeRef<XLServer>();
  }
  ~ServerFixture() override {
    server_ = nullptr;
    zvds::testing::ResetFaults();
    win::ClearAskedModals();
  }

  ole::DispatchPtr Book() const { return ole::DispatchPtr(book_); }
  ole::DispatchPtr OtherBook() const { return ole::DispatchPtr(other_book_); }
  ole::DispatchPtr Sheet() const { return ole::DispatchPtr(book_->Sheets().front()); }

  // Calls the method by name, as the add-in does.
  ole::Variant Call(const std::string& method, std::vector<ole::Variant> args) {
    ole::DISPID dispid = ole::DISPID_UNKNOWN;
    EXPECT_EQ(server_->GetIDsOfNames(method, dispid), ole::S_OK) << method;
    ole::DispatchDriver driver{ole::DispatchPtr(server_)};
    return driver.InvokeHelperV(dispid, ole::DISPATCH_METHOD, ole::VT_VARIANT, std::move(args));
  }
  std::int32_t CallLong(const std::string& method, std::vector<ole::Variant> args) {
    return Call(method, std::move(args)).AsI4();
  }
  void SetVersion(excel::Version version) {
    CallLong("SetExcelVersion", {static_cast<std::int32_t>(version)});
  }
  // The texts of the modal requests asked so far.
  static std::vector<std::string> AskedTexts() {
    std::vector<std::string> texts;
    for (const win::ModalRequest& request : win::AskedModals()) texts.push_back(request.text);
    return texts;
  }

  TestSettings settings_;
  ScopedServerSettings planted_{&settings_};
  ole::Ref<excel::Application> app_;
  ole::Ref<excel::Workbook> book_;
  ole::Ref<excel::Workbook> other_book_;
  ole::Ref<XLServer> server_;
};

}  // namespace xlserver_test
