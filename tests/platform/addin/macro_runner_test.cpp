// The macro runner on module texts written as the server writes them: what it runs, what it calls
// of the add-in, and what it refuses, each refusal ending in the module's own error message box.
#include "addin/macro_runner.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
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

// This text goes into the MsgBox of the scripts below and is also what the refusal test expects in
// the box, so the two cannot drift apart. It holds no double quote, which lets it stand between a
// script's quotes without escaping.
constexpr const char* kNotInstalled =
    "Workbook contains Zorvane for Excel data but the Zorvane for Excel add-in is not installed. "
    "The workbook will be opened with Zorvane for Excel information removed.";

// The add-in's macros, recorded as "Name(arg,arg)"; an array argument is its texts joined by "|".
class RecordingHost : public addin::MacroHost {
public:
  bool HasMacro(std::string_view name) const override {
    // The names are kept in folded, lower-case form because HasMacro folds the name it is asked
    // for before looking it up. An entry written with capitals would not be found.
    static const std::set<std::string> kNames = {"isinstalled", "purge", "updatelinkstozvq",
                                                 "appendxml", "executexml"};
    return kNames.contains(win::FoldName(name));
  }
  // The call is recorded and work is set before on_call runs, so a macro that on_call makes fail
  // by throwing still shows in calls and still reports its work. The answer is the number 1, which
  // is what a script's "l = Run(...)" then holds and may pass on.
  Variant RunMacro(std::string_view name, std::vector<Variant> args, std::size_t& work) override {
    std::string call = std::string(name) + "(";
    for (std::size_t i = 0; i < args.size(); ++i) call += (i ? "," : "") + Text(args[i]);
    calls.push_back(call + ")");
    work = work_done;
    if (on_call) on_call(name);
    return Variant(std::int32_t{1});
  }

  std::vector<std::string> calls;
  std::function<void(std::string_view)> on_call;
  std::size_t work_done = 0;  // what every macro answers it did, also when on_call fails it

private:
  // An array's elements are joined with "|" between them, so an empty last element shows as a
  // trailing bar: "<Cube/>" followed by an empty string gives "<Cube/>|". A value that is neither
  // a string array, a VT_I4 nor a VT_BSTR shows as "?", so it makes a comparison fail visibly.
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
  // The last line gets its CR LF too, so texts can be joined or cut at line borders without two
  // statements running together.
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// The start-up module: any failing statement between On Error and Exit Sub jumps to the
// ErrorHandler label and its MsgBox, while a good run leaves at Exit Sub before reaching it. The
// recalculation test cuts this text by searching for the two "Run" lines of OpenCube0 and
// OpenReport0, so their exact spelling and leading blank matter.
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
  // The number in a Dim is the highest index, not the count, so an array dimensioned with the
  // number of pieces has one element more than is filled. One piece gives strXML(1), of which
  // strXML(0) is set and strXML(1) stays empty.
  std::vector<std::string> lines = {"",
                                    "",
                                    "Sub " + name + "()",
                                    "",
                                    " Dim strXML(" + std::to_string(pieces.size()) + ") As String",
                                    ""};
  int j = 0;
  // A piece is written into the script as it stands, so the caller passes a script expression with
  // its own quotes, not the bare text.
  for (const std::string& piece : pieces)
    lines.push_back(" strXML(" + std::to_string(j++) + ") = " + piece);
  lines.insert(lines.end(), {"", " Run \"AppendXML\", strXML"});
  // The next link is run after this link's own AppendXML, which keeps the pieces of a chain in
  // document order.
  if (!next.empty()) lines.insert(lines.end(), {"", " Run \"" + next + "\""});
  lines.insert(lines.end(), {"", "End Sub", ""});
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// The cube's document is executed with -1 in the place where a report passes its worksheet's
// index.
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
  // quoted_title is placed into the script as an expression, so the caller supplies the quotes,
  // doubles the ones inside the name and spells a line feed as Chr(10).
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

// Gives a test a workbook in a fresh application and a RecordingHost, runs module texts on them
// through Run or RunBody, and lets the test compare the outcome, the host's calls and the boxes
// shown.
class MacroRunnerTest : public ::testing::Test {
protected:
  MacroRunnerTest() : app_(MakeRef<excel::Application>(excel::Version::kExcel2000)) {
    book_ = app_->AddWorkbook();
    // The record of message boxes is kept outside the fixture, so boxes from an earlier test would
    // otherwise be counted in this one.
    win::ClearAskedModals();
  }

  // The texts are appended to the modules the book already has, while the numbering starts again
  // at Module1. A test that runs several cases on one book therefore clears Modules() first, or
  // the earlier case's Auto_Open would still be there.
  addin::MacroOutcome Run(std::vector<std::string> modules, addin::MacroLimits limits = {}) {
    int n = 0;
    for (std::string& text : modules)
      book_->Modules().push_back({"Module" + std::to_string(++n), std::move(text), true});
    return addin::MacroRunner(*book_, host_, limits).Run("Auto_Open");
  }

  // Auto_Open of the body, after the module's error handler is set.
  static std::string BodyModule(const std::string& body, const std::string& more = "") {
    return "Sub Auto_Open()\r\n On Error GoTo ErrorHandler\r\n" + body +
           "\r\n Run \"Purge\"\r\n Exit Sub\r\n ErrorHandler:\r\n    MsgBox \"" + kNotInstalled +
           "\"\r\nEnd Sub\r\n" + more;
  }
  addin::MacroOutcome RunBody(const std::string& body, const std::string& more = "",
                              addin::MacroLimits limits = {}) {
    return Run({BodyModule(body, more)}, limits);
  }

  // Gives the boxes in the order they were asked, as "caption: text", so one comparison covers who
  // showed a box and what it said.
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
  // In the script this reads "Sales ""Q1""" & Chr(10) & "2", which evaluates to the name the sheet
  // was just given, quotes and line feed included.
  const std::string title = "\"Sales \"\"Q1\"\"\" & Chr(10) & \"2\"";
  // The second link of the report's chain is handed over before the first, and Auto_Open comes
  // last, so the run passes only if procedures are found across modules whatever their order.
  const addin::MacroOutcome outcome =
      Run({Chain("OpenCube0ChainXML0", {"\"<Cube/>\""}), kCube,
           Chain("OpenReport0ChainXML1", {"\"b\"\"\"", "\"\""}),
           Chain("OpenReport0ChainXML0", {"\"<R \"", "\"a=\"\"\""}, "OpenReport0ChainXML1"),
           Report(title), kMain});

  EXPECT_TRUE(outcome.found);
  EXPECT_EQ(outcome.error, "");
  // The second chain link has the pieces b" and an empty string plus the unset last element, hence
  // "b"||" with two bars. The report's ExecuteXML gets 1, the Index of the book's first worksheet,
  // since indexes count from one.
  EXPECT_THAT(host_.calls, ::testing::ElementsAre("IsInstalled()", "Purge()", "UpdateLinksToZVQ()",
                                                  "AppendXML(<Cube/>|)", "ExecuteXML(Book1,-1)",
                                                  "AppendXML(<R |a=\"|)", "AppendXML(b\"||)",
                                                  "ExecuteXML(Book1,1)"));
  EXPECT_EQ(book_->OnSave(), "OnZVXLSaveHandler");
  const excel::Worksheet& report = *book_->Sheets().front();
  EXPECT_EQ(report.Handlers().at(628), "OnZVXLDoubleClickHandler");
  EXPECT_EQ(report.Handlers().at(1031), "OnZVXLSetSheetActive");
  EXPECT_EQ(report.Handlers().at(1081), "OnZVXLSetSheetNotActive");
  // The report names the first worksheet, so the added one must stay without handlers.
  EXPECT_TRUE(book_->Sheets().back()->Handlers().empty());
  EXPECT_TRUE(app_->ScreenUpdating());
  EXPECT_TRUE(BoxesShown().empty());
}

// Only the first worksheet whose first query formula shows an error is calculated again.
TEST_F(MacroRunnerTest, TheRecalculationBlockCalculatesTheFirstWorksheetShowingAnError) {
  // Counts calls of the query function. The cells below get their formula and value stored
  // directly, so the count is expected to come from the macro's Replace alone.
  int evaluated = 0;
  app_->RegisterFunction("ZVQuery", [&](std::span<const Variant>) {
    ++evaluated;
    return Variant(42.0);
  });
  // Plants a formula beside a value that does not come from it: 7 for a healthy cell, an error
  // value for a failed one. A cell that was calculated again is recognised by holding 42. The
  // formula begins with "=ZVQ", which is what the macro's Find and Replace look for.
  const auto query = [](excel::Worksheet& sheet, Variant value) {
    excel::Cell& cell = sheet.Cells().At({2, 2});
    cell.formula = "=ZVQuery(GetWB(), \"c\", \"x\", \"k\", \"!2\", \"\")";
    cell.value = std::move(value);
  };
  query(*book_->Sheets().front(), Variant(7.0));
  query(*book_->AddSheet(), excel::ErrorValue(excel::kErrValue));
  query(*book_->AddSheet(), excel::ErrorValue(excel::kErrValue));
  // Cuts out the lines that run OpenCube0 and OpenReport0, whose procedures this test does not
  // supply; running them would end in ErrorHandler before the recalculation block. The 20 is the
  // length of the OpenReport0 line: 18 characters and its CR LF.
  const std::string main = kMain.substr(0, kMain.find(" Run \"OpenCube0\"")) +
                           kMain.substr(kMain.find(" Run \"OpenReport0\"\r\n") + 20);

  EXPECT_EQ(Run({main}).error, "");
  EXPECT_EQ(evaluated, 1);
  // The first sheet shows no error and is passed over with its 7, the second is calculated, and
  // Exit For then leaves the third with its error.
  EXPECT_EQ(book_->Sheets()[0]->Cells().Find({2, 2})->value.AsR8(), 7.0);
  EXPECT_EQ(book_->Sheets()[1]->Cells().Find({2, 2})->value.AsR8(), 42.0);
  EXPECT_EQ(book_->Sheets()[2]->Cells().Find({2, 2})->value.Vt(), VT_ERROR);
}

TEST_F(MacroRunnerTest, AcceptedStatementsDoWhatTheyDo) {
  // The calls expected follow from the host answering 1 and from the Purge that BodyModule
  // appends. So "l = Run("isinstalled")" puts 1 into the later ExecuteXML call, and "Exit Sub" as
  // the body leaves no calls at all, not even Purge. The host records a macro's name as the script
  // spells it.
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
  // The error is matched as a part of the message. The same call can fail differently by position:
  // Shell as a statement is an undefined procedure, while "l = Shell(...)" is reported as an
  // undefined variable.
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
    const addin::MacroOutcome outcome =
        RunBody(" Application.ScreenUpdating = False\r\n" + c.body, c.more);
    EXPECT_THAT(outcome.error, ::testing::HasSubstr(c.error));
    EXPECT_THAT(outcome.error, ::testing::StartsWith("Module1, line "));
    // handled tells that the module's own handler took the error, so the box carries the module's
    // text although outcome.error keeps the real reason.
    EXPECT_TRUE(outcome.handled);
    EXPECT_THAT(host_.calls, ::testing::Not(::testing::Contains("Purge()")));
    EXPECT_THAT(BoxesShown(),
                ::testing::ElementsAre(std::string("Microsoft Excel: ") + kNotInstalled));
    EXPECT_TRUE(app_->ScreenUpdating()) << "the spreadsheet draws again when the macros end";
  }
}

// "Run(...)" nested `depth` times around `inner`.
std::string Nested(const std::string& name, std::size_t depth, const std::string& inner) {
  // Nested("P", 2, "1") gives Run("P", Run("P", 1)). The script has to evaluate the innermost call
  // first, since its result is an argument of the one around it.
  std::string text;
  for (std::size_t i = 0; i < depth; ++i) text += "Run(\"" + name + "\", ";
  return text + inner + std::string(depth, ')');
}

// The bytes the module takes as the runner reads it.
std::size_t ParsedBytes(const std::string& module) {
  // With SIZE_MAX as the bound the parse cannot be stopped by it, so the size is measured whatever
  // the module holds.
  return addin::MacroProject({{"Module1", module, true}}, SIZE_MAX).Held();
}

// A string array of `count` elements of `length` characters each, filled in.
std::string FilledArray(int count, std::size_t length) {
  // count elements are filled, but the Dim makes one more that stays empty. The length must keep a
  // line within the runner's 1023 characters: 1000 characters in s(199) make a line of 1012.
  std::string body = " Dim s(" + std::to_string(count) + ") As String\r\n";
  for (int i = 0; i < count; ++i)
    body += " s(" + std::to_string(i) + ") = \"" + std::string(length, 'x') + "\"\r\n";
  return body;
}

// The runner's bounds, and the person's interrupt, end the run however the modules handle errors:
// the spreadsheet's own box says why, and the modules go on with nothing.
TEST_F(MacroRunnerTest, BoundsEndTheRunWhateverHandlerIsSet) {
  // P0 to P39 each run the next procedure twice, so a full run would reach P40 2^40 times while
  // never nesting deeper than about 40 calls. This makes the work bound end it, not the depth
  // bound.
  std::string fan_out;
  for (int i = 0; i < 40; ++i)
    fan_out += "Sub P" + std::to_string(i) + "()\r\n Run \"P" + std::to_string(i + 1) +
               "\"\r\n Run \"P" + std::to_string(i + 1) + "\"\r\nEnd Sub\r\n";
  fan_out += "Sub P40()\r\nEnd Sub\r\n";
  // The array holds 200 000 characters and is assigned to 20 variants, 4 000 000 characters in
  // copies, which is beyond the 2 << 20 (2 097 152) bytes the case allows on top of the module.
  std::string copies = FilledArray(200, 1000);
  for (int i = 0; i < 20; ++i)
    copies += " Dim v" + std::to_string(i) + " As Variant\r\n v" + std::to_string(i) + " = s\r\n";
  // 300 copies of the array are arguments of a single call, and the line still has only 918
  // characters, so the memory bound is met rather than the line length.
  std::string arguments = FilledArray(200, 1000) + " Run \"IsInstalled\"";
  for (int i = 0; i < 300; ++i) arguments += ", s";
  // The text is about 100 KB, well under the 1 << 20 bytes of the case, so the bound is passed by
  // what the parsed form takes, not by the text.
  std::string parentheses;
  for (int i = 0; i < 100; ++i) parentheses += " " + std::string(1000, '(') + "\r\n";
  // With the 1000 cells filled further down, 20 Replace statements visit 20 000 cells against a
  // bound of 5000 steps.
  std::string replaces = " Dim w As Worksheet\r\n Set w = ThisWorkbook.Worksheets(1)\r\n";
  for (int i = 0; i < 20; ++i) replaces += " w.UsedRange.Replace \"=ZVQ\", \"=ZVQ\", xlPart\r\n";
  // The case has the host report 1000 steps for a macro, so ten calls would come to 10 000 against
  // a bound of 5000.
  std::string executes;
  for (int i = 0; i < 10; ++i) executes += " Run \"ExecuteXML\", ThisWorkbook.Name, 1\r\n";
  // A 450 KB array handed down 60 x 60 x 60 calls, or assigned 10 000 times: each is a copy of it,
  // which took 14 s and more when a call counted one step however much it copied.
  std::string pass_down;
  for (int level = 1; level <= 3; ++level) {
    pass_down += "Sub P" + std::to_string(level) + "(Optional a As Variant)\r\n";
    for (int i = 0; i < 60; ++i) pass_down += " Run \"P" + std::to_string(level + 1) + "\", a\r\n";
    pass_down += "End Sub\r\n";
  }
  pass_down += "Sub P4(Optional a As Variant)\r\nEnd Sub\r\n";
  std::string assignments = FilledArray(500, 900) + " Dim v As Variant\r\n";
  for (int i = 0; i < 10000; ++i) assignments += " v = s\r\n";
  // The bounds are set low so that a small script reaches the intended one. In the case that mixes
  // calls and nesting, 15 nested Run expressions alone stay under the depth of 16; the calls of
  // Auto_Open and Deeper take it past, which shows that both draw on one count.
  const struct {
    const char* what;
    std::string body;
    std::string more;
    addin::MacroLimits limits;
    std::size_t held_beyond_modules;  // 0: the limit as given
    std::size_t work_done;            // by every add-in macro
    const char* error;
  } cases[] = {
      {"unbounded recursion", " Run \"Again\"", "Sub Again()\r\n Run \"Again\"\r\nEnd Sub\r\n", {},
       0, 0, "Out of stack space"},
      {"Run(...) nested past the depth", " Dim l As Long\r\n l = " +
       Nested("IsInstalled", 50, "1"), "", {.depth = 20}, 0, 0, "Out of stack space"},
      {"calls and nesting together past the depth", " Run \"Deeper\"",
       "Sub Deeper()\r\n Dim l As Long\r\n l = " + Nested("IsInstalled", 15, "1") +
           "\r\nEnd Sub\r\n",
       {.depth = 16}, 0, 0, "Out of stack space"},
      {"a nesting 5000 deep in one line", " Dim l As Long\r\n l = " +
       Nested("IsInstalled", 5000, "1"), "", {}, 0, 0, "a line longer than 1023 characters"},
      {"procedures that fan out", " Run \"P0\"", fan_out, {.work = 10000}, 0, 0,
       "more than 10000 steps of work"},
      {"a Replace over many cells", replaces, "", {.work = 5000}, 0, 0,
       "more than 5000 steps of work"},
      {"add-in macros writing many cells", executes, "", {.work = 5000}, 0, 1000,
       "more than 5000 steps of work"},
      {"an array handed down many calls", FilledArray(500, 900) + " Run \"P1\", s", pass_down,
       {}, 0, 0, "more than 4194304 steps of work"},
      {"an array assigned many times", assignments, "", {}, 0, 0,
       "more than 4194304 steps of work"},
      {"an array copied into variants", copies, "", {}, 2 << 20, 0, "Out of memory"},
      {"an array passed many times", arguments, "", {}, 2 << 20, 0, "Out of memory"},
      {"lines of parentheses", parentheses, "", {.held = 1 << 20}, 0, 0, "Out of memory"},
  };
  // Fills positions {1, 1} to {100, 10}, for instance i = 27 at {3, 8}. Once is enough for the
  // whole loop, as the Replace puts the same text back.
  for (int i = 0; i < 1000; ++i)
    book_->Sheets().front()->Cells().At({i / 10 + 1, i % 10 + 1}).value = Variant("=ZVQ");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    host_.calls.clear();
    host_.work_done = c.work_done;
    book_->Modules().clear();
    win::ClearAskedModals();
    addin::MacroLimits limits = c.limits;
    const std::string module = BodyModule(" Application.ScreenUpdating = False\r\n" + c.body, c.more);
    // The held bound covers the parsed modules too, so their size is added first. Otherwise the
    // case could fail while loading and prove nothing about copies made during the run.
    if (c.held_beyond_modules) limits.held = ParsedBytes(module) + c.held_beyond_modules;
    const addin::MacroOutcome outcome = Run({module}, limits);
    EXPECT_THAT(outcome.error, ::testing::HasSubstr(c.error));
    // A handler is set in the module, yet it must not get the error: the single box below carries
    // the bound's message instead of the handler's text.
    EXPECT_FALSE(outcome.handled);
    EXPECT_THAT(host_.calls, ::testing::Not(::testing::Contains("Purge()")));
    EXPECT_THAT(BoxesShown(), ::testing::ElementsAre("Microsoft Excel: " + outcome.error));
    EXPECT_TRUE(app_->ScreenUpdating());
  }
}

// An add-in macro that fails has done its work all the same: a module calling it again and again,
// taking each failure in its own handler, ends on the work bound.
TEST_F(MacroRunnerTest, AFailedAddInMacrosWorkCounts) {
  host_.work_done = 1000;
  // A MacroError is one the module's handler can take. Try lands on its Refused label, returns
  // normally, and Auto_Open goes on to the next Try, so nothing but the work bound stops the loop.
  host_.on_call = [](std::string_view) { throw addin::MacroError("refused"); };
  std::string tries;
  for (int i = 0; i < 10; ++i) tries += " Run \"Try\"\r\n";
  const addin::MacroOutcome outcome = RunBody(
      tries,
      "Sub Try()\r\n On Error GoTo Refused\r\n Run \"ExecuteXML\", ThisWorkbook.Name, 1\r\n"
      " Refused:\r\nEnd Sub\r\n",
      {.work = 5000});
  EXPECT_THAT(outcome.error, ::testing::HasSubstr("more than 5000 steps of work"));
  // Five failed calls add up to 5000, and the steps of the statements themselves take the sum past
  // the bound, so a sixth call is not made. Were the work of a failed call dropped, ten would be
  // recorded.
  EXPECT_EQ(host_.calls.size(), 5u);
}

// Ctrl-C while the macros run ends the run at the next statement, and only the run: the process
// goes on and SIGINT is handled as before once the run is over.
TEST_F(MacroRunnerTest, AnInterruptEndsTheRunAtTheNextStatement) {
  // A null new action makes sigaction just read the present one. The word struct is needed because
  // the function of the same name hides the type.
  struct sigaction before {};
  sigaction(SIGINT, nullptr, &before);
  host_.on_call = [](std::string_view name) {
    if (name == "IsInstalled") std::raise(SIGINT);
  };
  const addin::MacroOutcome outcome = RunBody(" Run \"IsInstalled\"\r\n Run \"UpdateLinksToZVQ\"");
  EXPECT_EQ(outcome.error, "Module1, line 4: Code execution has been interrupted");
  EXPECT_FALSE(outcome.handled);
  EXPECT_THAT(host_.calls, ::testing::ElementsAre("IsInstalled()"));
  struct sigaction after {};
  sigaction(SIGINT, nullptr, &after);
  EXPECT_EQ(after.sa_handler, before.sa_handler);
}

// The deepest runs the bounds allow, through calls and through nested expressions, fit the
// process's stack (also with the sanitizers' larger frames).
TEST_F(MacroRunnerTest, TheDeepestRunsTheBoundsAllowFitTheStack) {
  // The first procedure recurses through plain calls. The second has 75 nested Run expressions
  // around an innermost Run("Deep"), which is evaluated first, so one round of recursion adds the
  // whole nesting too. Its optional parameter takes the result the outer calls pass in.
  const std::string procedures[] = {
      "Sub Deep()\r\n Dim l As Long\r\n l = 1\r\n Run \"Deep\"\r\nEnd Sub\r\n",
      "Sub Deep(Optional a As Variant)\r\n Dim l As Long\r\n l = " +
          Nested("Deep", 75, "Run(\"Deep\")") + "\r\nEnd Sub\r\n",
  };
  for (const std::string& deep : procedures) {
    book_->Modules().clear();
    const addin::MacroOutcome outcome = RunBody(" Run \"Deep\"", deep);
    // Getting this message at all is the proof: a stack too small for 512 levels would end the
    // process before the bound is reported.
    EXPECT_THAT(outcome.error, ::testing::HasSubstr("nest more than 512 deep"));
  }
}

// Without a handler of the modules, or in a project that does not compile, the spreadsheet shows
// the error itself.
TEST_F(MacroRunnerTest, ErrorsNoHandlerTakesShowTheSpreadsheetsOwnBox) {
  using namespace std::string_literals;
  const struct {
    const char* what;
    std::string module;
    // A std::string rather than a const char*, because one expected message contains a NUL byte.
    // The s suffix on that literal keeps its full length; conversion from a plain literal would
    // stop after the a.
    std::string error;
  } cases[] = {
      {"no handler", "Sub Auto_Open()\r\n Shell \"ls\"\r\nEnd Sub\r\n",
       "Module1, line 2: Sub or Function not defined: Shell"},
      {"a NUL byte in the error", "Sub Auto_Open()\r\n Run \"a\" & Chr(0) & \"b\"\r\nEnd Sub\r\n",
       "Module1, line 2: The macro 'a\0b' cannot be found."s},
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
    // An ASSERT, because front() on an empty list in the next lines would be undefined.
    ASSERT_EQ(win::AskedModals().size(), 1u);
    EXPECT_EQ(win::AskedModals().front().caption, "Microsoft Excel");
    EXPECT_EQ(win::AskedModals().front().text, c.error);
  }
}

TEST_F(MacroRunnerTest, AWorkbookWithoutAutoOpenRunsNothing) {
  // Had the procedure been run by mistake, its Shell would have failed and shown a box, so the
  // empty list of boxes also shows that nothing was started.
  const addin::MacroOutcome outcome = Run({"Sub Other()\r\n Shell \"x\"\r\nEnd Sub\r\n"});
  EXPECT_FALSE(outcome.found);
  EXPECT_TRUE(host_.calls.empty());
  EXPECT_TRUE(BoxesShown().empty());
}

}  // namespace
}  // namespace addin_test
