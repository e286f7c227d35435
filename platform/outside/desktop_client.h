// The desktop cube client, an outside program driven by automation: an application with a report
// collection; a report opens with a dimension line whose dimensions change to categories. Every
// object made by one setup records its calls in one shared record and answers from its script.
// Its setup writes the registry entries the real program's setup writes.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ole/guid.h"
#include "ole/hresult.h"

namespace outside {

inline constexpr ole::CLSID kDesktopClientClsid{
    0x3F2A6C11, 0x5B1E, 0x4D7A, {0x9C, 0x21, 0x6E, 0x0B, 0x44, 0x7D, 0x18, 0x02}};

struct DesktopClientRecord {
  // "Open <file>", "DimensionLine", "Item <name>", "ChangeToTop <dimension>",
  // "Change <dimension> <category>", "Visible <flag>", "Activate".
  std::vector<std::string> calls;
  // The reports "Open" knows, by file, with their dimension names; another file raises an error
  // of the application. A report with no dimensions has no dimension line.
  std::map<std::string, std::vector<std::string>> reports;
  // Categories that "Change" refuses with an error of the application.
  std::set<std::string> refused_categories;
  // When set, a file not among `reports` opens too when it is on disk, its dimension line taking
  // every dimension asked for: the client as a person runs it, reading whatever report it is
  // given, has no list of its own.
  bool opens_files_on_disk = false;
};

struct DesktopClientSetup {
  std::string program;  // the program file named by the class's local-server key
  std::string report_class = "ValtraneZorvane.Report";
  std::string current_class = "ValtraneZorvane.Report.7";
};

// Registers the application's class factory and writes the setup's registry entries: the
// report extension's class, the application's ProgID, and under HKEY_LOCAL_MACHINE the report
// class's current version, its class ID and the local server.
ole::HRESULT InstallDesktopClient(const DesktopClientSetup& setup,
                                  std::shared_ptr<DesktopClientRecord> record,
                                  std::uint32_t& cookie);

}  // namespace outside
