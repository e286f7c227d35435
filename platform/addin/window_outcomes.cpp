#include "addin/window_outcomes.h"

#include <algorithm>

#include "addin/addin_session.h"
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

// A box's lines as one line of the command's error.
std::string OneLine(std::string text) {
  std::ranges::replace(text, '\n', ' ');
  return win::TerminalText(text);
}

}  // namespace

void WindowOutcomes::Ended(const ui::ModalRun& run, int result, bool outermost) {
  if (reason_) return;
  if (outermost) return EndedOutermost(run, result);
  // The runs under way still hold this one: directly inside the own window, it is second.
  const auto& runs = ui::ModalRuns();
  if (!own_.empty() && runs.size() == 2 && runs.front()->request.caption == own_)
    told_inside_ = OnlyTells(run.request) ? std::optional(OneLine(run.request.text)) : std::nullopt;
}

void WindowOutcomes::EndedOutermost(const ui::ModalRun& run, int result) {
  const win::ModalRequest& request = run.request;
  if (OnlyTells(request)) {
    reason_ = OneLine(request.text);
  } else if (result != win::IDCANCEL) {
    return;
  } else if (IsBox(request)) {
    reason_ = "declined: " + OneLine(request.text);
  } else if (request.caption != own_) {
    reason_ = "the " + win::TerminalText(request.caption) + " dialog was cancelled";
  } else {
    reason_ = told_inside_;
  }
}

void WindowOutcomes::Check(const std::string& command) const {
  if (reason_) throw CommandError(command + ": " + *reason_);
}

}  // namespace addin
