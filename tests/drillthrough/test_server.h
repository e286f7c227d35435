// A stand-in for the server's side of drill-through: it records every callback and answers as
// the test scripts it, and it keeps the sheets it "opened".
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "common/connection_string.h"
#include "drillthrough/drill_target.h"
#include "drillthrough/drill_through_svr.h"

namespace dt_test {

struct TestSheet : CDrillThroughSheet {
  std::string connection;
};

class TestServer : public CDrillThroughSvr {
public:
  std::int32_t OpenReportTarget(CDrillTarget* target, std::intptr_t workbook) override {
    calls.push_back("OpenReportTarget " + target->GetIdentifier() + " " + std::to_string(workbook));
    return 0;
  }
  // The cube is opened under the target's name when that is a remote connection string, else
  // under its identifier.
  CDrillThroughSheet* OpenCubeTarget(CDrillTarget* target, std::intptr_t) override {
    const std::string connection =
        IsRemoteConnectionString(target->GetName()) ? target->GetName() : target->GetIdentifier();
    calls.push_back("OpenCubeTarget " + connection);
    if (!open_cubes) return nullptr;
    sheets.push_back(std::make_unique<TestSheet>());
    sheets.back()->connection = connection;
    return sheets.back().get();
  }
  std::string GetDefaultDirectory(std::intptr_t) override { return default_directory; }
  std::vector<std::string> GetCubeDirectories(std::intptr_t) override { return cube_directories; }
  std::string LocateFile(const std::string& file) override {
    calls.push_back("LocateFile " + file);
    return located.empty() ? file : located;
  }
  CDrillTarget* ChooseTarget(const CDrillTargetList& targets) override {
    std::string names = "ChooseTarget";
    for (const auto& target : targets) names += " " + std::to_string(target->GetType());
    calls.push_back(names);
    return choice < 0 ? nullptr : targets.at(choice).get();
  }
  std::int32_t ApplyDrillContext(CDrillThroughSheet* sheet, const std::string& context,
                                 const std::string& measure_label) override {
    calls.push_back("ApplyDrillContext " + static_cast<TestSheet*>(sheet)->connection + " " +
                    context + " " + measure_label);
    return 0;
  }
  CDrillThroughSheet* FindDrillThroughSheet(const std::string& connection, std::uint32_t measure_id,
                                            std::intptr_t) override {
    for (const auto& sheet : sheets)
      if (sheet->connection == connection && sheet->OpenedByDrillThrough() &&
          sheet->GetDrillThroughMeasure() == measure_id)
        return sheet.get();
    return nullptr;
  }
  void ShowError(const std::string& message) override { errors.push_back(message); }

  // The calls of interest to the tests, in order (the sheet lookup and directory left out).
  std::vector<std::string> calls;
  std::vector<std::string> errors;
  int choice = 0;  // the index the chooser answers; -1 cancels
  bool open_cubes = true;
  std::string default_directory;
  std::vector<std::string> cube_directories;
  std::string located;  // LocateFile's answer; empty: the starting name, as after a cancel
  std::vector<std::unique_ptr<TestSheet>> sheets;
};

}  // namespace dt_test
