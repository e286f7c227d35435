// The driver of the C++ tests: a script of driver steps (driver_step.h), one per line, given to
// the modal windows as they open. A step that fails, or a line meant for another window, stops
// the script there: the windows still open are answered unattended, so a test never hangs, and
// the failures name the script line.
#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "ui/modal_loop.h"

namespace ui {

class ScriptDriver : public InputSource {
public:
  explicit ScriptDriver(std::string_view script);

  bool Step(const ModalRun& run) override;

  // Each failure as "line N: <line>: <why>", then one for every step left over.
  std::vector<std::string> Failures() const;

private:
  struct Line {
    int number;
    std::string text;
  };

  void Fail(const Line& line, const std::string& why);

  std::deque<Line> lines_;
  std::vector<std::string> failures_;
  bool stopped_ = false;
};

}  // namespace ui
