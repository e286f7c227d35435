// A sheet manager of the cube's tests: its worksheet is valid until told otherwise, and it records
// the cube's calls on it instead of updating, answering formulas or rebinding.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/cell_result.h"
#include "nodes/support/grid_sheet.h"

namespace nodes_test {

class TestSheet : public GridSheet {
public:
  explicit TestSheet(std::string title, bool* deleted = nullptr)
      : title_(std::move(title)), deleted_(deleted) {}
  ~TestSheet() override {
    if (deleted_) *deleted_ = true;
  }

  std::string GetTitle() override { return title_; }
  std::int16_t UpDate(ZVDSCube*, const CellRect* range, bool localise) override {
    calls.push_back(std::string("UpDate") + (range ? " range" : "") + (localise ? " local" : ""));
    return 0;
  }
  // Answers from `answer` when it holds a value or another status than "no value"; the arguments
  // are recorded.
  std::int16_t ZVQ(const std::string& context, const std::string& measure,
                   const std::string& currency, CResult* result) const override {
    calls.push_back("ZVQ " + context + "|" + measure + "|" + currency);
    if (answer.status == CELL_NO_VALUE) return 3;
    *result = answer;
    return 0;
  }
  std::int16_t UpdateFromCube(ZVDSCube*) override {
    calls.push_back("UpdateFromCube");
    return 0;
  }

  CResult answer;
  mutable std::vector<std::string> calls;

private:
  std::string title_;
  bool* deleted_;
};

}  // namespace nodes_test
