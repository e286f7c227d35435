// What a workbook's modules reach through the add-in's macros: their own workbook, the cubes its
// own cube modules name, and nothing of the other workbooks open beside it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "addin/addin_macros.h"
#include "addin_fixture.h"
#include "excel/workbook.h"
#include "excel/worksheet.h"
#include "win/modal_testing.h"

namespace addin_test {
namespace {

class ModuleReachTest : public AddInTest {
protected:
  ModuleReachTest() {
    // The fake documents name their kind and cube: "cube:NAME" or "report:NAME"; "axes:N" is a
    // report naming no cube whose reading takes N steps on its axes.
    session_.SetDocumentCubeReader([](const std::string& text) {
      const std::size_t colon = text.find(':');
      if (colon == std::string::npos) return addin::AddInSession::DocumentCubeName();
      const std::string kind = text.substr(0, colon);
      if (kind == "axes") return addin::AddInSession::DocumentCubeName{{}, true, std::stoul(text.substr(colon + 1))};
      return addin::AddInSession::DocumentCubeName{text.substr(colon + 1), kind == "report"};
    });
    user_book_ = &session_.ActiveWorkbook();
    other_ = session_.Spreadsheet().AddWorkbook();
  }

  // Runs the modules' Auto_Open of the other workbook with the body, beside more procedures.
  addin::MacroOutcome Open(const std::string& body, const std::string& more = "") {
    other_->Modules() = {{"Module1", "Sub Auto_Open()\r\n" + body + "End Sub\r\n" + more, true}};
    State().calls.clear();
    win::ClearAskedModals();
    return addin::AddInMacros(session_).OpenWorkbook(*other_);
  }

  excel::Workbook* user_book_;
  ole::Ref<excel::Workbook> other_;
};

// Hands the document over and has it rebuilt for the workbook named, at the worksheet index.
std::string Execute(const std::string& document, const std::string& workbook = "ThisWorkbook.Name",
                    const std::string& index = "-1") {
  return " Dim s" + std::to_string(document.size()) + "(1) As String\r\n s" +
         std::to_string(document.size()) + "(0) = \"" + document + "\"\r\n Run \"AppendXML\", s" +
         std::to_string(document.size()) + "\r\n Run \"ExecuteXML\", " + workbook + ", " + index +
         "\r\n";
}

TEST_F(ModuleReachTest, WhatTheServersModulesHandOverIsRebuilt) {
  const addin::MacroOutcome outcome =
      Open(Execute("cube:/cubes/a.mdc") + Execute("report:/cubes/a.mdc!", "ThisWorkbook.Name", "1"));
  // The report's cube is the cube module's: the report names it as the server writes it.
  EXPECT_THAT(outcome.error, ::testing::HasSubstr("not one of the workbook's own cubes"));

  const addin::MacroOutcome whole =
      Open(Execute("cube:/cubes/a.mdc") + Execute("report:/cubes/a.mdc", "ThisWorkbook.Name", "1"));
  EXPECT_EQ(whole.error, "");
  EXPECT_THAT(State().calls,
              ::testing::ElementsAre("AppendXML(BSTR:cube:/cubes/a.mdc|)", "ExecuteXML(Book2,none)",
                                     "AppendXML(BSTR:report:/cubes/a.mdc|)",
                                     "ExecuteXML(Book2,Sheet1)"));
}

// Anything else is a run-time error of the module, and the server hears nothing of it.
TEST_F(ModuleReachTest, TheModulesReachNothingElse) {
  const struct {
    const char* what;
    std::string body;
    const char* error;
  } cases[] = {
      {"another workbook", Execute("cube:/cubes/a.mdc", "\"Book1\""),
       "act on that workbook only, not on the workbook Book1"},
      {"another workbook's report", Execute("report:/cubes/a.mdc", "\"book1\"", "1"),
       "act on that workbook only"},
      {"a report on a new worksheet", Execute("cube:/c.mdc") + Execute("report:/c.mdc"),
       "rebuild a report only on a worksheet of their own"},
      {"a report of a cube no cube module named", Execute("report:/home/u/secret.mdc", "ThisWorkbook.Name", "1"),
       "the report's cube /home/u/secret.mdc is not one of the workbook's own cubes"},
      {"a remote cube no cube module named",
       Execute("cube:/c.mdc") + Execute("report:ZVDSRemote;srv;x.mdc", "ThisWorkbook.Name", "1"),
       "not one of the workbook's own cubes"},
      {"cube properties onto a worksheet", Execute("cube:/c.mdc", "ThisWorkbook.Name", "1"),
       "handed over without a worksheet"},
      {"the save handler", " Run \"OnZVXLSaveHandler\"\r\n",
       "The macro 'OnZVXLSaveHandler' cannot be found."},
      {"the double-click handler", " Run \"OnZVXLDoubleClickHandler\"\r\n", "cannot be found"},
      {"the activation handler", " Run \"OnZVXLSetSheetActive\"\r\n", "cannot be found"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const addin::MacroOutcome outcome = Open(c.body);
    EXPECT_THAT(outcome.error, ::testing::HasSubstr(c.error));
    for (const std::string& call : State().calls) {
      EXPECT_THAT(call, ::testing::Not(::testing::HasSubstr("Book1")));
      EXPECT_THAT(call, ::testing::Not(::testing::HasSubstr("report:")));
      EXPECT_THAT(call, ::testing::Not(::testing::StartsWith("Save")));
    }
    EXPECT_EQ(user_book_->Sheets().size(), 1u);
    EXPECT_TRUE(user_book_->Modules().empty());
  }
}

// Reading a document handed over is work: the add-in reads it, then the server. A document the
// add-in refuses has still been read once, so a module that hands it over again and again, taking
// each refusal in its own handler, ends on the work bound as well.
TEST_F(ModuleReachTest, ReadingTheDocumentsHandedOverIsWork) {
  const struct {
    const char* what;
    const char* index;
    std::size_t executed;  // by the server
  } cases[] = {
      // Over 2,000,000 steps a reading: the second call the server hears passes the bound.
      {"read by the server", "1", 2},
      {"refused by the add-in", "-1", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const addin::MacroOutcome outcome =
        Open(" Run \"Try\"\r\n Run \"Try\"\r\n Run \"Try\"\r\n",
             "Sub Try()\r\n On Error GoTo Refused\r\n" +
                 Execute("axes:2000000", "ThisWorkbook.Name", c.index) + " Refused:\r\nEnd Sub\r\n");
    EXPECT_THAT(outcome.error, ::testing::HasSubstr("more than 4194304 steps of work"));
    EXPECT_EQ(std::ranges::count_if(State().calls,
                                    [](const std::string& call) { return call.starts_with("ExecuteXML"); }),
              c.executed);
  }
}

// The work a workbook may do as it opens grows with what it holds, so that a workbook whose own
// document takes more than a small file's bound to read still opens: here 10 MB of module text
// handed over once, whose two readings take over 4,194,304 steps. A workbook still stops on
// work beyond what it holds, its axes here.
TEST_F(ModuleReachTest, AWorkbookMayDoWorkInProportionToWhatItHolds) {
  // Pieces of 250 characters, 500 to a procedure, as the server's chains carry a document.
  constexpr std::size_t kPiece = 250, kPieces = 500, kProcedures = 80;
  const struct {
    const char* axes;
    bool opens;
  } cases[] = {{"1500000", true}, {"2200000", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.axes);
    std::string body, procedures;
    for (std::size_t p = 0; p < kProcedures; ++p) {
      const std::string name = "Piece" + std::to_string(p);
      body += " Run \"" + name + "\"\r\n";
      procedures +=
          "Sub " + name + "()\r\n Dim s(" + std::to_string(kPieces - 1) + ") As String\r\n";
      for (std::size_t i = 0; i < kPieces; ++i) {
        const std::string text = p == 0 && i == 0 ? std::string("axes:") + c.axes + " " : "";
        procedures += " s(" + std::to_string(i) + ") = \"" + text +
                      std::string(kPiece - text.size(), 'x') + "\"\r\n";
      }
      procedures += " Run \"AppendXML\", s\r\nEnd Sub\r\n";
    }
    body += " Run \"ExecuteXML\", ThisWorkbook.Name, 1\r\n";
    const addin::MacroOutcome outcome = Open(body, procedures);
    if (c.opens) {
      EXPECT_EQ(outcome.error, "");
    } else {
      EXPECT_THAT(outcome.error, ::testing::HasSubstr("steps of work"));
      EXPECT_THAT(outcome.error, ::testing::Not(::testing::HasSubstr("4194304")));
    }
  }
}

}  // namespace
}  // namespace addin_test
