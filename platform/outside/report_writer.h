// The report writer, an outside program driven by automation: its application object records
// what it was asked to open and with which filter, and raises the errors a test scripts. Its
// setup writes the registry entries the real program's setup writes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ole/dispatch_object.h"
#include "ole/guid.h"
#include "ole/hresult.h"

namespace outside {

inline constexpr ole::CLSID kReportWriterClsid{
    0x3F2A6C10, 0x5B1E, 0x4D7A, {0x9C, 0x21, 0x6E, 0x0B, 0x44, 0x7D, 0x18, 0x01}};

struct DrillDownRequest {
  std::string report;
  std::string filter;
  std::string description;
  friend bool operator==(const DrillDownRequest&, const DrillDownRequest&) = default;
};

// What every application object made by one setup shares: the calls, and the script.
struct ReportWriterRecord {
  std::vector<std::string> calls;          // "Visible 1", "Activate", "OpenDrillDownReport"
  std::vector<DrillDownRequest> requests;  // each OpenDrillDownReport
  // When not 0, OpenDrillDownReport raises this error code with the description.
  std::uint16_t error_code = 0;
  std::string error_description;
};

struct ReportWriterSetup {
  std::string report_class = "Tavirel.Report.3";  // the class of ".tlr" files
  std::string program;                            // the program file named as its server
  bool version_prog_id_only = false;              // registers "Tavirel.Application.30" alone
};

class ReportWriter : public ole::DispatchObject {
public:
  explicit ReportWriter(std::shared_ptr<ReportWriterRecord> record);

private:
  bool Visible(std::int16_t flag);
  void Activate();
  ole::DispatchPtr OpenDrillDownReport(const ole::BStr& report, const ole::BStr& filter,
                                       const ole::Variant& description);

  std::shared_ptr<ReportWriterRecord> record_;
};

// Registers the application's class factory and writes the setup's registry entries.
ole::HRESULT InstallReportWriter(const ReportWriterSetup& setup,
                                 std::shared_ptr<ReportWriterRecord> record, std::uint32_t& cookie);

}  // namespace outside
