// A spreadsheet with the add-in connected to the fake server, and a shell over it whose output
// and errors the test reads.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "addin/addin_session.h"
#include "addin/shell.h"
#include "fake_server.h"

namespace addin_test {

class AddInTest : public ::testing::Test {
protected:
  // The word the server gives a worksheet from the preferences: measure formats, indentation
  // and the filter context.
  static constexpr std::int32_t kPreferredProperties = 0x250;

  explicit AddInTest(excel::Version version = excel::Version::kExcel2000) : session_(version) {
    RegisterFakeServer();
    session_.Connect();
    State().calls.clear();
    State().opened.clear();
    State().attached.clear();
    State().module_files.clear();
    State().module_texts.clear();
    State().save_failure.clear();
    State().properties = kPreferredProperties;
    State().interrupt_at.clear();
    State().interrupt_stops = true;
  }
  ~AddInTest() override { State().attached.clear(); }

  // Runs the text as a script; answers its exit status.
  int Run(const std::string& script) {
    std::istringstream in(script);
    return shell_.RunScript(in);
  }
  excel::Worksheet& Sheet() { return session_.ActiveSheet(); }

  addin::AddInSession session_;
  std::ostringstream out_;
  std::ostringstream err_;
  addin::Shell shell_{session_, out_, err_};
};

}  // namespace addin_test
