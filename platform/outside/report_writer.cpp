/*
 * Answers automation calls by noting them in a record shared with whoever installed the class, and
 * raises an error when that record holds an error code. InstallReportWriter writes the registry
 * entries, then registers a factory whose objects all hold the same record, so calls made on
 * different objects land in one list in order.
 */
#include "outside/report_writer.h"

#include "ole/class_registry.h"
#include "ole/ole_exception.h"
#include "win/registry.h"

namespace outside {

ReportWriter::ReportWriter(std::shared_ptr<ReportWriterRecord> record)
    : record_(std::move(record)) {
  using ole::VT_BOOL, ole::VT_BSTR, ole::VT_DISPATCH, ole::VT_EMPTY, ole::VT_I2, ole::VT_VARIANT;
  Method("Visible", 1, ole::Returns<VT_BOOL>, ole::Params<VT_I2>, &ReportWriter::Visible);
  Method("Activate", 2, ole::Returns<VT_EMPTY>, ole::Params<>, &ReportWriter::Activate);
  Method("OpenDrillDownReport", 3, ole::Returns<VT_DISPATCH>,
         ole::Params<VT_BSTR, VT_BSTR, VT_VARIANT>, &ReportWriter::OpenDrillDownReport);
}

bool ReportWriter::Visible(std::int16_t flag) {
  record_->calls.push_back("Visible " + std::to_string(flag));
  return true;
}

void ReportWriter::Activate() { record_->calls.push_back("Activate"); }

ole::DispatchPtr ReportWriter::OpenDrillDownReport(const ole::BStr& report, const ole::BStr& filter,
                                                   const ole::Variant& description) {
  // Noted before the error check, so a call that raises appears in calls but adds nothing to
  // requests. The code is not reset here: later calls raise too until it is set back to 0.
  record_->calls.push_back("OpenDrillDownReport");
  if (record_->error_code != 0)
    throw ole::DispatchException(record_->error_code, record_->error_description);
  // A description that is not a string is kept as empty text.
  record_->requests.push_back(
      {report.Text(), filter.Text(),
       description.Vt() == ole::VT_BSTR ? description.AsBStr().Text() : std::string()});
  return nullptr;
}

ole::HRESULT InstallReportWriter(const ReportWriterSetup& setup,
                                 std::shared_ptr<ReportWriterRecord> record,
                                 std::uint32_t& cookie) {
  const std::string clsid = kReportWriterClsid.ToString();
  const char* prog_id =
      setup.version_prog_id_only ? "Tavirel.Application.30" : "Tavirel.Application";
  win::WriteRegistryText(win::HKEY_CLASSES_ROOT, std::string(prog_id) + "\\CLSID", "", clsid);
  win::WriteRegistryText(win::HKEY_CLASSES_ROOT, ".tlr", "", setup.report_class);
  win::WriteRegistryText(win::HKEY_CLASSES_ROOT,
                         setup.report_class + "\\protocol\\StdFileEditing\\server", "",
                         setup.program);
  // The factory holds its own shared pointer, so the record lives at least as long as the factory
  // does.
  return ole::CoRegisterClassObject(
      kReportWriterClsid, [record] { return ole::DispatchPtr(ole::MakeRef<ReportWriter>(record)); },
      ole::ClassUse::MultipleUse, cookie);
}

}  // namespace outside
