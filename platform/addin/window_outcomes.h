// What the windows a command opened were answered. The server answers some requests the same
// whether they did their work or not (a dialog cancelled, a connection declined, a refusal it
// showed in a box), as the add-in it was made for shows the person nothing more; every command
// tells by the windows what happened, so that one that did nothing fails in a script.
#pragma once

#include <optional>
#include <string>

#include "ui/modal_loop.h"

namespace addin {

class WindowOutcomes : public ui::ModalEndWatcher {
public:
  // `own`: the caption of the command's own window (the navigator), which a person closes with
  // Cancel once done; a refusal told inside it counts when it was the last thing told before the
  // window closed so.
  explicit WindowOutcomes(std::string own = {}) : own_(std::move(own)), scope_(*this) {}

  void Ended(const ui::ModalRun& run, int result, bool outermost) override;

  // Raises the command's error when a window said it did nothing: a box that only tells (OK
  // alone) says why, a question or dialog answered Cancel says what was declined, unless a
  // dialog accepted after it took that up. Windows inside another window belong to it (the file
  // dialog's own "Path does not exist.").
  void Check(const std::string& command) const;
  // Whether a window opened outside any other.
  bool Shown() const { return shown_; }

private:
  void EndedOutermost(const ui::ModalRun& run, int result);

  std::string own_;
  std::optional<std::string> reason_;
  // The refusal told last inside the command's own window.
  std::optional<std::string> told_inside_;
  bool shown_ = false;
  ui::ModalEndWatchScope scope_;
};

}  // namespace addin
