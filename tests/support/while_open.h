// An input source that runs a test's body on a dialog once it is open, then closes it.
#pragma once

#include <functional>

#include "ui/messages.h"
#include "ui/modal_loop.h"
#include "ui/user_input.h"

class WhileOpen : public ui::InputSource {
public:
  explicit WhileOpen(std::function<void(ui::HWND)> body) : body_(std::move(body)) {}
  bool Step(const ui::ModalRun& run) override {
    if (done_) return false;
    done_ = true;
    body_(run.window);
    return ui::PressKey(run.window, ui::VK_ESCAPE);
  }

private:
  std::function<void(ui::HWND)> body_;
  bool done_ = false;
};
