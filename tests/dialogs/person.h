// A person at the dialogs: takes driver lines (the driver grammar) and looks at the windows
// between them, one step for each input the innermost modal window asks for. What is left when
// the steps run out is answered unattended.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "ui/driver_step.h"
#include "ui/modal_loop.h"
#include "ui/window_api.h"

namespace dialogs_test {

class Person : public ui::InputSource {
public:
  using Look = std::function<void(ui::HWND window)>;
  using Action = std::variant<std::string, Look>;

  explicit Person(std::vector<Action> actions) : actions_(std::move(actions)) {}

  bool Step(const ui::ModalRun& run) override {
    if (next_ >= actions_.size()) return false;
    const Action action = actions_[next_++];
    if (const auto* look = std::get_if<Look>(&action)) {
      (*look)(run.window);
      return true;
    }
    const std::string& line = std::get<std::string>(action);
    std::string caption;
    std::vector<std::string> words;
    if (!ui::ParseDriverLine(line, caption, words)) {
      ADD_FAILURE() << "unreadable line: " << line;
      return true;
    }
    if (!caption.empty() && caption != ui::GetWindowText(run.window))
      ADD_FAILURE() << line << ": the window open is [" << ui::GetWindowText(run.window) << "]";
    else if (const std::string why = ui::RunDriverStep(run.window, words); !why.empty())
      ADD_FAILURE() << line << ": " << why;
    return true;
  }

  bool Done() const { return next_ == actions_.size(); }

private:
  std::vector<Action> actions_;
  std::size_t next_ = 0;
};

// Whether the control of the window (or of a page it shows) is visible, and enabled.
inline bool Visible(ui::HWND window, const char* control) {
  return ui::IsWindowVisible(ui::FindDriverControl(window, control));
}
inline bool Enabled(ui::HWND window, const char* control) {
  return ui::IsWindowEnabled(ui::FindDriverControl(window, control));
}

}  // namespace dialogs_test
