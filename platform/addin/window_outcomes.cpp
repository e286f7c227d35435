#include "addin/window_outcomes.h"

#include <algorithm>

#include "addin/addin_session.h"
#include "ui/window_api.h"
#include "win/terminal_text.h"

namespace addin {

namespace {

bool IsBox(const win::ModalRequest& request) {
  return request.kind == win::ModalKind::MessageBox;
}

// A box with OK alone tells why something was not done, unless it only informs of what was; a
// box that asks offers a choice.
bool OnlyTells(const win::ModalRequest& request) {
  constexpr std::uint32_t kIcons = 0xF0;
  return IsBox(request) && (request.style & win::MB_TYPEMASK) == win::MB_OK &&
         (request.style & kIcons) != win::MB_ICONINFORMATION;
}

// A dialog with OK and Cancel offers a choice, which Cancel declines; one with only one of them
// (the About box's OK, Explain's Close) only shows something, however it is closed.
bool OffersChoice(ui::HWND window) {
  return ui::GetDlgItem(window, win::IDOK) != ui::kNoWindow &&
         ui::GetDlgItem(window, win::IDCANCEL) != ui::kNoWindow;
}

// A box's lines as one line of the command's error.
std::string OneLine(std::string text) {
  std::ranges::replace(text, '\n', ' ');
  return win::TerminalText(text);
}

}  // namespace

void WindowOutcomes::Ended(const ui::ModalRun& run, int result, bool outermost) {
  if (outermost) return EndedOutermost(run, result);
  if (reason_) return;
  // The runs under way still hold this one: directly inside the own window, it is second.
  const auto& runs = ui::ModalRuns();
  if (!own_.empty() && runs.size() == 2 && runs.front()->request.caption == own_)
    told_inside_ = OnlyTells(run.request) ? std::optional(OneLine(run.request.text)) : std::nullopt;
}

void WindowOutcomes::EndedOutermost(const ui::ModalRun& run, int result) {
  const win::ModalRequest& request = run.request;
  shown_ = true;
  const bool dialog = !IsBox(request) && request.caption != own_;
  // A dialog accepted takes up what a box before it refused: the missing-cube dialog after
  // "Unable to open the cube" finds the cube.
  if (dialog && result != win::IDCANCEL && OffersChoice(run.window)) reason_.reset();
  if (reason_) return;
  if (OnlyTells(request)) {
    reason_ = OneLine(request.text);
  } else if (result != win::IDCANCEL) {
    return;
  } else if (IsBox(request)) {
    reason_ = "declined: " + OneLine(request.text);
  } else if (!dialog) {
    reason_ = told_inside_;
  } else if (OffersChoice(run.window)) {
    reason_ = "the " + win::TerminalText(request.caption) + " dialog was cancelled";
  }
}

void WindowOutcomes::Check(const std::string& command) const {
  if (reason_) throw CommandError(command + ": " + *reason_);
}

}  // namespace addin
