/*
 * Opens a report by automation, filtered to the drilled cell. Execute first calls Validate, which
 * finds the target's file and follows the registry from the extension to the report class and on
 * to its program. Only then is the application object created and OpenReport run; automation
 * errors from either come back to Execute, which turns them into messages.
 */
#include "drillthrough/report_writer_target.h"

#include "drillthrough/dt_module.h"
#include "drillthrough/registry_value.h"
#include "ole/ole_exception.h"
#include "win/string_table.h"

namespace {

// The error the report writer raises when it cannot drill through.
constexpr std::uint16_t kDrillThroughErrorCode = 24616;
// Longer error descriptions are cut to this many characters before they go into the message.
constexpr std::size_t kMaxErrorDescription = 1024;

}  // namespace

std::string DoubleQuotes(const std::string& text) {
  std::string doubled;
  for (char c : text) {
    doubled += c;
    if (c == '"') doubled += '"';
  }
  return doubled;
}

CReportWriterTarget::~CReportWriterTarget() = default;

int CReportWriterTarget::Validate(int ask_user, std::intptr_t workbook) {
  win::ModuleStateSwitch module(kDTModule);
  if (!FindTargetFile(ask_user, workbook)) return false;
  const HiveConnection classes(win::HKEY_CLASSES_ROOT);
  if (!classes) return false;
  std::string report_class;
  if (ReadUnnamedValue(classes.get(), win::LoadString(IDS_DT_RW_EXTENSION_KEY), report_class) !=
      RegistryRead::kRead) {
    ShowMessage(IDS_DT_RW_NOT_REGISTERED);
    return false;
  }
  std::string program;
  if (ReadUnnamedValue(classes.get(), report_class + win::LoadString(IDS_DT_RW_SERVER_KEY),
                       program) != RegistryRead::kRead ||
      !ProgramFileExists(program)) {
    ShowMessage(IDS_DT_RW_PROGRAM_MISSING);
    return false;
  }
  // Text must stand before the mark: "Abc.Report.3" passes, while ".Report.3" and "Abc" are
  // refused.
  const std::size_t mark = report_class.find(win::LoadString(IDS_DT_REPORT_CLASS_MARK));
  if (mark == std::string::npos || mark == 0) {
    ShowMessage(IDS_DT_RW_INVALID_KEY);
    return false;
  }
  return true;
}

void CReportWriterTarget::Execute(const std::uint32_t* cell_context, std::intptr_t workbook,
                                  int ask_user) {
  win::ModuleStateSwitch module(kDTModule);
  if (!Validate(ask_user, workbook)) return;
  application_ = std::make_unique<CReportWriterApplication>();
  try {
    if (application_->Create())
      OpenReport(cell_context);
    else
      ShowMessage(IDS_DT_INVOKE_FAILED);
  } catch (const ole::DispatchException& error) {
    // This code gets a fixed message; other dispatch errors show their own description, which
    // needs a server.
    if (error.Code() == kDrillThroughErrorCode) {
      ShowMessage(IDS_DT_ERROR);
    } else if (server_) {
      std::string message = win::LoadString(IDS_DT_ERRORS_REPORTED);
      const std::size_t slot = message.find("%s");
      if (slot != std::string::npos)
        message.replace(slot, 2, error.Description().substr(0, kMaxErrorDescription));
      server_->ShowError(message);
    }
  } catch (const ole::OleException&) {
    ShowMessage(IDS_DT_INVOKE_FAILED);
  }
  // Also reached after a caught error, so the application object does not outlive the run.
  application_.reset();
}

void CReportWriterTarget::OpenReport(const std::uint32_t* cell_context) {
  application_->Visible(1);
  application_->Activate();
  // Must precede the uses of link_ below; a non-zero result ends the run with the application
  // already visible.
  if (SetLinkInfo(cell_context) != 0) {
    ShowMessage(IDS_DT_LINK_FAILED);
    return;
  }
  const std::string filter = DoubleQuotes(link_->GetDrillContext());
  // Logged first, since the call that opens the report can throw.
  LogRun(filter);
  application_->OpenDrillDownReport(link_->GetTarget(), filter, description_);
}
