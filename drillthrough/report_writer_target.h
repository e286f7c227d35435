// A report of the report writer (drill-list type 1): found on disk, its program checked in the
// registry, then opened by automation filtered to the drilled cell.
#pragma once

#include <memory>

#include "drillthrough/dispatch_client.h"
#include "drillthrough/drill_target.h"

class CReportWriterTarget : public CDrillTarget {
public:
  using CDrillTarget::CDrillTarget;
  ~CReportWriterTarget() override;

  void Execute(const std::uint32_t* cell_context, std::intptr_t workbook, int ask_user) override;
  int Validate(int ask_user, std::intptr_t workbook) override;

private:
  // The run once the application object exists; automation errors pass to Execute.
  void OpenReport(const std::uint32_t* cell_context);

  std::unique_ptr<CReportWriterApplication> application_;
};

// The report writer's filter: the drill context with every double quote doubled.
std::string DoubleQuotes(const std::string& text);
