// Notes the name of every modal window of the window model that opens (a dialog's template name,
// a sheet's caption, a box's text) and leaves it to the other input sources.
#pragma once

#include <string>
#include <vector>

#include "ui/modal_loop.h"

namespace zvtest {

class ShownWindows : public ui::InputSource {
public:
  ShownWindows() : scope_(*this) {}

  bool Step(const ui::ModalRun& run) override {
    if (run.window != last_) names.push_back(run.request.text);
    last_ = run.window;
    return false;
  }

  std::vector<std::string> names;

private:
  ui::HWND last_ = ui::kNoWindow;
  ui::InputSourceScope scope_;
};

}  // namespace zvtest
