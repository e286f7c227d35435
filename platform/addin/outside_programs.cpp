/*
 * Registers the report writer and the desktop client and prints the calls they record. Install
 * hands each a record, ShowCalls reads those records from where it last stopped, and the
 * destructor takes back the registrations.
 */
#include "addin/outside_programs.h"

#include "addin/addin_session.h"
#include "ole/class_registry.h"
#include "win/terminal_text.h"

namespace addin {

namespace {

void Check(ole::HRESULT hr, const char* program) {
  if (ole::FAILED(hr))
    throw CommandError(std::string("could not install the ") + program + " (" + StatusText(hr) +
                       ")");
}

std::string Quoted(const std::string& text) { return "\"" + win::TerminalText(text) + "\""; }

}  // namespace

// A cookie of zero means that program was not registered, so there is nothing to revoke.
OutsidePrograms::~OutsidePrograms() {
  if (report_writer_cookie_) ole::CoRevokeClassObject(report_writer_cookie_);
  if (desktop_client_cookie_) ole::CoRevokeClassObject(desktop_client_cookie_);
}

// Can be repeated: a program that has its cookie is skipped. If the second registration fails, the
// first stays in place until the destructor.
void OutsidePrograms::Install(const std::string& program) {
  desktop_client_->opens_files_on_disk = true;
  if (!report_writer_cookie_)
    Check(outside::InstallReportWriter({.program = program}, report_writer_, report_writer_cookie_),
          "report writer");
  if (!desktop_client_cookie_)
    Check(outside::InstallDesktopClient({.program = program}, desktop_client_,
                                        desktop_client_cookie_),
          "desktop client");
}

void OutsidePrograms::ShowCalls(std::ostream& out) {
  const std::vector<std::string>& writer_calls = report_writer_->calls;
  // The position is a member, so a later ShowCalls prints new calls alone.
  for (; report_writer_shown_ < writer_calls.size(); ++report_writer_shown_) {
    out << "report writer: " << win::TerminalText(writer_calls[report_writer_shown_]);
    // A request is recorded for each drill-down report that opened.
    if (writer_calls[report_writer_shown_] == "OpenDrillDownReport" &&
        requests_shown_ < report_writer_->requests.size()) {
      // Requests have their own counter because other calls bring none: if the first drill-down is
      // call 1, it still takes request 0.
      const outside::DrillDownRequest& request = report_writer_->requests[requests_shown_++];
      out << " " << Quoted(request.report) << " " << Quoted(request.filter) << " "
          << Quoted(request.description);
    }
    out << "\n";
  }
  const std::vector<std::string>& client_calls = desktop_client_->calls;
  for (; desktop_client_shown_ < client_calls.size(); ++desktop_client_shown_)
    out << "desktop client: " << win::TerminalText(client_calls[desktop_client_shown_]) << "\n";
}

}  // namespace addin
