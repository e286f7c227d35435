/*
 * Ties two macro names to calls on the server: a control's texts are turned into numbers when its
 * macro runs, and a text that is not a number raises CommandError before the server is called.
 */
#include "addin/filter_bar_macros.h"

#include <charconv>
#include <string>

#include "addin/addin_session.h"
#include "addin/xl_server_driver.h"
#include "excel/application.h"
#include "excel/command_bar.h"
#include "win/terminal_text.h"

namespace addin {

namespace {

// A control's text as the number it carries; raises, as the macro's conversion would, for any
// other text.
std::int32_t NumberOf(const std::string& text, const char* what) {
  std::int32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be one decimal 32-bit number: "-3" passes, while "12a" stops at the a, "
  // 12" and "+12" do not parse, and "3000000000" is out of range.
  if (text.empty() || error != std::errc() || end != text.data() + text.size())
    throw CommandError(std::string("the control's ") + what +
                       " is not a number: " + win::TerminalText(text));
  return value;
}

}  // namespace

void RegisterFilterBarMacros(excel::Application& spreadsheet, XLServerDriver& server) {
  spreadsheet.RegisterMacro("LoadPopup", [&server](excel::CommandBarControl& control) {
    server.LoadPopup(NumberOf(control.Parameter(), "parameter"), ole::DispatchPtr(&control));
  });
  spreadsheet.RegisterMacro("ModifyQC", [&server](excel::CommandBarControl& control) {
    // Both texts are converted before the call, so a bad tag leaves the sheet's context as it was.
    server.SetQueryContext(NumberOf(control.Parameter(), "parameter"),
                           NumberOf(control.Tag(), "tag"));
  });
}

}  // namespace addin
