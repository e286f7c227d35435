// The macro runner on module texts written as the server writes them: what it runs, what it calls
// of the add-in, and what it refuses, each refusal ending in the module's own error message box.
#include "addin/macro_runner.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

#include "excel/application.h"
#include "excel/excel_error.h"
#include "excel/workbook.h"
#include "excel/worksheet.h"
#include "ole/safe_array.h"
#include "win/ascii_case.h"
#include "win/modal_testing.h"

namespace addin_test {
namespace {

using namespace ole;

constexpr const char* kNotInstalled =
    "Workbook contains Zorvane for Excel data but the Zorvane for Excel add-in is not installed. "
    "The workbook will be opened with Zorvane for Excel information removed.";

// The add-in's macros, recorded as "Name(arg,arg)"; an array argument is its texts joined by "|".
class RecordingHost : public addin::MacroHost {
public:
  bool HasMacro(std::string_view name) const override {
    static const std::set<std::string> kNames = {"isinstalled", "purge", "updatelinkstozvq",
                                                 "appendxml", "executexml"};
    return kNames.contains(win::FoldName(name));
  }
  Variant RunMacro(std::string_view name, std::vector<Variant> args) override {
    std::string call = std::string(name) + "(";
    for (std::size_t i = 0; i < args.size(); ++i) call += (i ? "," : "") + Text(args[i]);
    calls.push_back(call + ")");
    return Variant(std::int32_t{1});
  }

  std::vector<std::string> calls;

private:
  static std::string Text(const Variant& value) {
    if (value.Vt() == (VT_ARRAY | VT_BSTR)) {
      std::string joined;
      const SafeArray& array = value.AsArray();
      for (std::uint32_t i = 0; i < array.ElementCount(); ++i) {
        Variant element;
        array.Get(static_cast<std::int32_t>(i), element);
        joined += (i ? "|" : "") + element.AsBStr().Text();
      }
      return joined;
    }
    if (value.Vt() == VT_I4) return std::to_string(value.AsI4());
    if (value.Vt() == VT_BSTR) return value.AsBStr().Text();
    return "?";
  }
};

// Lines joined with CR LF, as the module files hold them.
std::string Module(std::initializer_list<std::string> lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

const std::string kMain = Module({
    "Option Explicit",
    "",
    "Sub Auto_Open()",
    " 'Valtrane, ZVXL. If Auto_Open already exists the following code should",
    " 'be cut and pasted into that location",
    "",
    " On Error GoTo ErrorHandler",
    " Dim lRes As Long",
    " lRes = Run(\"IsInstalled\")",
    "",
    " ThisWorkbook.OnSave = \"OnZVXLSaveHandler\"",
    " Application.ScreenUpdating = False",
    " lRes = Run(\"Purge\")",
    "",
    " lRes = Run(\"UpdateLinksToZVQ\")",
    "",
    " Run \"OpenCube0\"",
    " Run \"OpenReport0\"",
    "",
    " 'See if we need to force cells to re-calculate.",
    " Dim wSheet As Worksheet",
    " Dim ZVQCell As Range",
    "",
    " For Each wSheet In ThisWorkbook.Worksheets",
    "  Set ZVQCell = wSheet.UsedRange.Find(\"=ZVQ\", , xlFormulas, xlPart, , , True)",
    "  If Not ZVQCell Is Nothing Then",
    "   If IsError(ZVQCell.Value) Then",
    "    RecalcZVQs wSheet",
    "    Exit For",
    "   End If",
    "  End If",
    " Next wSheet",
    "",
    " Application.ScreenUpdating = True",
    "",
    " Exit Sub",
    "",
    " ErrorHandler:",
    std::string("    MsgBox \"") + kNotInstalled + "\"",
    "",
    " 'End of code that should be moved if Auto_Open already exists",
    "End Sub",
    "",
    "",
    "Sub RecalcZVQs(Optional wSheet As Variant)",
    " 'Force all ZVQ functions in the worksheet (or whole workbook) to recalculate.",
    "",
    " If IsMissing(wSheet) Then",
    "  Dim wS As Worksheet",
    "  For Each wS In ThisWorkbook.Worksheets",
    "   wS.UsedRange.Replace \"=ZVQ\", \"=ZVQ\", xlPart, , True",
    "  Next wS",
    " Else",
    "  wSheet.UsedRange.Replace \"=ZVQ\", \"=ZVQ\", xlPart, , True",
    " End If",
    "End Sub",
    "",
    "",
});

// A chain procedure as the server cuts one: the constants, the empty last element, the next link.
std::string Chain(const std::string& name, std::initializer_list<std::string> pieces,
                  const std::string& next = "") {
  std::vector<std::string> lines = {"",
                                    "",
                                    "Sub " + name + "()",
                                    "",
                                    " Dim strXML(" + std::to_string(pieces.size()) + ") As String",
                                    ""};
  int j = 0;
  for (const std::string& piece : pieces)
    lines.push_back(" strXML(" + std::to_string(j++) + ") = " + piece);
  lines.insert(lines.end(), {"", " Run \"AppendXML\", strXML"});
  if (!next.empty()) lines.insert(lines.end(), {"", " Run \"" + next + "\""});
  lines.insert(lines.end(), {"", "End Sub", ""});
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

const std::string kCube = Module({
    "",
    "",
    "Sub OpenCube0()",
    "",
    " Run \"OpenCube0ChainXML0\"",
    "",
    " Run \"ExecuteXML\", ThisWorkbook.Name, -1",
    "",
    "End Sub",
    "",
    "",
});

std::string Report(const std::string& quoted_title) {
  return Module({
      "",
      "",
      "Sub OpenReport0()",
      "",
      " Dim wSheet As Worksheet",
      " Dim lSheetIndex As Long",
      " Dim lIndex As Long",
      "",
      " Run \"OpenReport0ChainXML0\"",
      "",
      " 'Get our sheet index",
      " Set wSheet = ThisWorkbook.Worksheets(" + quoted_title + ")",
      " lSheetIndex = wSheet.Index",
      "",
      " Run \"ExecuteXML\", ThisWorkbook.Name, lSheetIndex",
      "",
      " 'Set up the event handlers",
      " wSheet.OnDoubleClick = \"OnZVXLDoubleClickHandler\"",
      " wSheet.OnSheetActivate = \"OnZVXLSetSheetActive\"",
      " wSheet.OnSheetDeactivate = \"OnZVXLSetSheetNotActive\"",
      "",
      "End Sub",
      "",
      "",
  });
}

class MacroRunnerTest : public ::testing::Test {
protected:
  MacroRunnerTest() : app_(MakeRef<excel::Application>(excel::Version::kExcel2000)) {
    book_ = app_->AddWorkbook();
    win::ClearAskedModals();
  }

  addin::MacroOutcome Run(std::vector<std::string> modules, addin::MacroLimits limits = {}) {
    int n = 0;
    for (std::string& text : modules)
      book_->Modules().push_back({"Module" + std::to_string(++n), std::move(text), true});
    return addin::MacroRunner(*book_, host_, limits).Run("Auto_Open");
  }

  // Auto_Open of the body, after the module's error handler is set.
  addin::MacroOutcome RunBody(const std::string& body, const std::string& more = "",
                              addin::MacroLimits limits = {}) {
    return Run({"Sub Auto_Open()\r\n On Error GoTo ErrorHandler\r\n" + body +
                "\r\n Run \"Purge\"\r\n Exit Sub\r\n ErrorHandler:\r\n    MsgBox \"" +
                kNotInstalled + "\"\r\nEnd Sub\r\n" + more},
               limits);
  }

  std::vector<std::string> BoxesShown() const {
    std::vector<std::string> texts;
    for (const win::ModalRequest& request : win::AskedModals())
      texts.push_back(request.caption + ": " + request.text);
    return texts;
  }

  Ref<excel::Application> app_;
  Ref<excel::Workbook> book_;
  RecordingHost host_;
};

TEST_F(MacroRunnerTest, TheServersModulesHandTheirDocumentsBackAndSetTheHandlers) {
  book_->Sheets().front()->SetName("Sales \"Q1\"\n2");
  book_->AddSheet();
  const std::string title = "\"Sales \"\"Q1\"\"\" & Chr(10) & \"2\"";
  const addin::MacroOutcome outcome =
      Run({Chain("OpenCube0ChainXML0", {"\"<Cube/>\""}), kCube,
           Chain("OpenReport0ChainXML1", {"\"b\"\"\"", "\"\""}),
           Chain("OpenReport0ChainXML0", {"\"<R \"", "\"a=\"\"\""}, "OpenReport0ChainXML1"),
           Report(title), kMain});

  EXPECT_TRUE(outcome.found);
  EXPECT_EQ(outcome.error, "");
  EXPECT_THAT(host_.calls, ::testing::ElementsAre("IsInstalled()", "Purge()", "UpdateLinksToZVQ()",
                                                  "AppendXML(<Cube/>|)", "ExecuteXML(Book1,-1)",
                                                  "AppendXML(<R |a=\"|)", "AppendXML(b\"||)",
                                                  "ExecuteXML(Book1,1)"));
  EXPECT_EQ(book_->OnSave(), "OnZVXLSaveHandler");
  const excel::Worksheet& report = *book_->Sheets().front();
  EXPECT_EQ(report.Handlers().at(628), "OnZVXLDoubleClickHandler");
  EXPECT_EQ(report.Handlers().at(1031), "OnZVXLSetSheetActive");
  EXPECT_EQ(report.Handlers().at(1081), "OnZVXLSetSheetNotActive");
  EXPECT_TRUE(book_->Sheets().back()->Handlers().empty());
  EXPECT_TRUE(app_->ScreenUpdating());
  EXPECT_TRUE(BoxesShown().empty());
}

// Only the first worksheet whose first query formula shows an error is calculated again.
TEST_F(MacroRunnerTest, TheRecalculationBlockCalculatesTheFirstWorksheetShowingAnError) {
  int evaluated = 0;
  app_->RegisterFunction("ZVQuery", [&](std::span<const Variant>) {
    ++evaluated;
    return Variant(42.0);
  });
  const auto query = [](excel::Worksheet& sheet, Variant value) {
    excel::Cell& cell = sheet.Cells().At({2, 2});
    cell.formula = "=ZVQuery(GetWB(), \"c\", \"x\", \"k\", \"!2\", \"\")";
    cell.value = std::move(value);
  };
  query(*book_->Sheets().front(), Variant(7.0));
  query(*book_->AddSheet(), excel::ErrorValue(excel::kErrValue));
  query(*book_->AddSheet(), excel::ErrorValue(excel::kErrValue));
  const std::string main = kMain.substr(0, kMain.find(" Run \"OpenCube0\"")) +
                           kMain.substr(kMain.find(" Run \"OpenReport0\"\r\n") + 20);

  EXPECT_EQ(Run({main}).error, "");
  EXPECT_EQ(evaluated, 1);
  EXPECT_EQ(book_->Sheets()[0]->Cells().Find({2, 2})->value.AsR8(), 7.0);
  EXPECT_EQ(book_->Sheets()[1]->Cells().Find({2, 2})->value.AsR8(), 42.0);
  EXPECT_EQ(book_->Sheets()[2]->Cells().Find({2, 2})->value.Vt(), VT_ERROR);
}

TEST_F(MacroRunnerTest, AcceptedStatementsDoWhatTheyDo) {
  const struct {
    const char* body;
    std::vector<std::string> calls;
  } cases[] = {
      {" Run \"IsInstalled\"", {"IsInstalled()", "Purge()"}},
      {" Dim l As Long\r\n l = Run(\"isinstalled\")\r\n Run \"ExecuteXML\", ThisWorkbook.Name, l",
       {"isinstalled()", "ExecuteXML(Book1,1)", "Purge()"}},
      {" Dim s(1) As String\r\n s(0) = \"a\" & Chr(34) & Chr(9) & \"b\"\r\n Run \"AppendXML\", s",
       {"AppendXML(a\"\tb|)", "Purge()"}},
      {" Dim w As Worksheet\r\n Set w = ThisWorkbook.Worksheets(\"sheet1\")\r\n"
       " Dim i As Long\r\n i = w.Index\r\n Run \"ExecuteXML\", ThisWorkbook.Name, i",
       {"ExecuteXML(Book1,1)", "Purge()"}},
      {" Run \"Helper\"", {"UpdateLinksToZVQ()", "Purge()"}},
      {" Helper", {"UpdateLinksToZVQ()", "Purge()"}},
      {" Exit Sub", {}},
      {" Dim w As Worksheet\r\n For Each w In ThisWorkbook.Worksheets\r\n  Run \"IsInstalled\"\r\n"
       " Next w",
       {"IsInstalled()", "Purge()"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    host_.calls.clear();
    book_->Modules().clear();
    const addin::MacroOutcome outcome =
        RunBody(c.body, "Sub Helper()\r\n Run \"UpdateLinksToZVQ\"\r\nEnd Sub\r\n");
    EXPECT_EQ(outcome.error, "");
    EXPECT_EQ(host_.calls, c.calls);
  }
  EXPECT_TRUE(BoxesShown().empty());
}

TEST_F(MacroRunnerTest, RefusedStatementsEndInTheModulesErrorBox) {
  const std::string recursion = "Sub Again()\r\n Run \"Again\"\r\nEnd Sub\r\n";
  const std::string big = " Dim s(3) As String\r\n s(0) = \"" + std::string(400, 'x') +
                          "\"\r\n s(1) = \"" + std::string(400, 'y') + "\"\r\n s(2) = \"" +
                          std::string(400, 'z') + "\"";
  const struct {
    const char* what;
    std::string body;
    std::string more;
    const char* error;
  } cases[] = {
      {"a file statement", " Open \"/tmp/x\" For Output As #1", "", "cannot read"},
      {"a file call", " Kill \"/tmp/x\"", "", "Sub or Function not defined: Kill"},
      {"a shell call", " Shell \"rm -rf /\"", "", "Sub or Function not defined: Shell"},
      {"a shell function", " Dim l As Long\r\n l = Shell(\"ls\")", "", "Variable not defined"},
      {"an object", " Set o = CreateObject(\"WScript.Shell\")", "", "Variable not defined: o"},
      {"unbounded recursion", " Run \"Again\"", recursion, "Out of stack space"},
      {"an oversized chain", big, "", "hold more than 1000 bytes"},
      {"an unknown procedure", " Run \"NoSuchMacro\"", "", "'NoSuchMacro' cannot be found"},
      {"an unknown statement", " ThisWorkbook.Close", "", "not one the macro runner runs"},
      {"a subscript", " Dim s(2) As String\r\n s(3) = \"a\"", "", "Subscript out of range"},
      {"a missing sheet", " Dim w As Worksheet\r\n Set w = ThisWorkbook.Worksheets(\"No\")", "",
       "Subscript out of range"},
      {"a huge array", " Dim s(100000) As String", "", "array bound"},
      {"a rewrite of the cells",
       " Dim w As Worksheet\r\n Set w = ThisWorkbook.Worksheets(1)\r\n"
       " w.UsedRange.Replace \"=ZVQ\", \"=X\", xlPart, , True",
       "", "only replaces a text by itself"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    host_.calls.clear();
    book_->Modules().clear();
    win::ClearAskedModals();
    const addin::MacroOutcome outcome = RunBody(
        " Application.ScreenUpdating = False\r\n" + c.body, c.more, {.held_text = 1000});
    EXPECT_THAT(outcome.error, ::testing::HasSubstr(c.error));
    EXPECT_THAT(outcome.error, ::testing::StartsWith("Module1, line "));
    EXPECT_TRUE(outcome.handled);
    EXPECT_THAT(host_.calls, ::testing::Not(::testing::Contains("Purge()")));
    EXPECT_THAT(BoxesShown(),
                ::testing::ElementsAre(std::string("Microsoft Excel: ") + kNotInstalled));
    EXPECT_TRUE(app_->ScreenUpdating()) << "the spreadsheet draws again when the macros end";
  }
}

// The statements run are bounded too: procedures that each run the next twice.
TEST_F(MacroRunnerTest, ProceduresThatFanOutStopAtTheStatementBound) {
  std::string more;
  for (int i = 0; i < 40; ++i)
    more += "Sub P" + std::to_string(i) + "()\r\n Run \"P" + std::to_string(i + 1) +
            "\"\r\n Run \"P" + std::to_string(i + 1) + "\"\r\nEnd Sub\r\n";
  more += "Sub P40()\r\nEnd Sub\r\n";
  const addin::MacroOutcome outcome = RunBody(" Run \"P0\"", more, {.statements = 10000});
  EXPECT_THAT(outcome.error, ::testing::HasSubstr("more than 10000 statements"));
  EXPECT_EQ(BoxesShown().size(), 1u);
}

// Without a handler of the modules, or in a project that does not compile, the spreadsheet shows
// the error itself.
TEST_F(MacroRunnerTest, ErrorsNoHandlerTakesShowTheSpreadsheetsOwnBox) {
  const struct {
    const char* what;
    std::string module;
    const char* error;
  } cases[] = {
      {"no handler", "Sub Auto_Open()\r\n Shell \"ls\"\r\nEnd Sub\r\n",
       "Module1, line 2: Sub or Function not defined: Shell"},
      {"outside a procedure", "Kill \"x\"\r\nSub Auto_Open()\r\nEnd Sub\r\n",
       "Module1, line 1: Compile error: a statement outside a procedure"},
      {"unclosed block", "Sub Auto_Open()\r\n If IsMissing(x) Then\r\nEnd Sub\r\n",
       "Module1, line 2: Compile error: block not closed"},
      {"an error in the handler",
       "Sub Auto_Open()\r\n On Error GoTo E\r\n Shell \"a\"\r\n E:\r\n Kill \"b\"\r\nEnd Sub\r\n",
       "Module1, line 3: Sub or Function not defined: Shell"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    book_->Modules().clear();
    win::ClearAskedModals();
    const addin::MacroOutcome outcome = Run({c.module});
    EXPECT_EQ(outcome.error, c.error);
    EXPECT_FALSE(outcome.handled);
    ASSERT_EQ(win::AskedModals().size(), 1u);
    EXPECT_EQ(win::AskedModals().front().caption, "Microsoft Excel");
  }
}

TEST_F(MacroRunnerTest, AWorkbookWithoutAutoOpenRunsNothing) {
  const addin::MacroOutcome outcome = Run({"Sub Other()\r\n Shell \"x\"\r\nEnd Sub\r\n"});
  EXPECT_FALSE(outcome.found);
  EXPECT_TRUE(host_.calls.empty());
  EXPECT_TRUE(BoxesShown().empty());
}

}  // namespace
}  // namespace addin_test
