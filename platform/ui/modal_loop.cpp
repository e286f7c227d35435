/*
 * Runs a modal window until it is marked ended or is gone from the window table. A turn of the
 * loop delivers posted messages first, then asks the input sources for one step, and falls back to
 * the unattended answer when both come up empty. The stacks of sources, runs and watchers are
 * static and shared, so a modal window opened from inside a step nests as a further run on them.
 */
#include "ui/modal_loop.h"

#include <algorithm>
#include <vector>

#include "ui/message_queue.h"
#include "ui/messages.h"
#include "ui/user_input.h"
#include "ui/window_api.h"
#include "ui/window_table.h"

namespace ui {

namespace {

// The answers queued with the modal service press the window's buttons: the bottom source.
class QueuedAnswers : public InputSource {
public:
  bool Step(const ModalRun& run) override {
    const std::optional<std::int32_t> answer = win::TakeScriptedAnswer(run.request);
    if (!answer) return false;
    PressButton(run.window, *answer);
    return true;
  }
};

std::vector<InputSource*>& Sources() {
  static QueuedAnswers queued;
  static std::vector<InputSource*> sources{&queued};
  return sources;
}

std::vector<const ModalRun*>& Runs() {
  static std::vector<const ModalRun*> runs;
  return runs;
}

std::vector<ModalEndWatcher*>& Watchers() {
  static std::vector<ModalEndWatcher*> watchers;
  return watchers;
}

// A window destroyed by a handler counts as ended, or the loop would go on for a window that is
// gone.
bool Ended(HWND window) {
  const Window* record = FindWindow(window);
  return !record || record->modal_ended;
}

bool StepSources(const ModalRun& run) {
  // A source may push or pop sources while it steps: walk a copy.
  const std::vector<InputSource*> sources = Sources();
  // any_of stops at the first source that steps, so a turn takes at most one input.
  return std::any_of(sources.rbegin(), sources.rend(),
                     [&](InputSource* source) { return source->Step(run); });
}

// The top-level owners above the window that are enabled, nearest first.
std::vector<HWND> DisableOwnerChain(HWND window) {
  std::vector<HWND> disabled;
  for (HWND owner = GetParent(window); owner != kNoWindow; owner = GetParent(owner)) {
    // An owner found disabled is not recorded, so an inner run leaves it disabled for the outer
    // run that still needs it so.
    if (!IsWindowEnabled(owner)) continue;
    EnableWindow(owner, false);
    disabled.push_back(owner);
  }
  return disabled;
}

class RunScope {
public:
  explicit RunScope(const ModalRun& run) : disabled_(DisableOwnerChain(run.window)) {
    Runs().push_back(&run);
  }
  ~RunScope() {
    Runs().pop_back();
    for (auto it = disabled_.rbegin(); it != disabled_.rend(); ++it) EnableWindow(*it, true);
  }
  RunScope(const RunScope&) = delete;
  RunScope& operator=(const RunScope&) = delete;

private:
  std::vector<HWND> disabled_;
};

int Result(HWND window) {
  const Window* record = FindWindow(window);
  return record ? record->modal_result : IDCANCEL;
}

}  // namespace

void PushInputSource(InputSource& source) { Sources().push_back(&source); }

void PopInputSource(InputSource& source) {
  auto& sources = Sources();
  // The search starts at the top, so a source pushed twice loses its latest entry.
  auto it = std::find(sources.rbegin(), sources.rend(), &source);
  if (it != sources.rend()) sources.erase(std::next(it).base());
}

const std::vector<const ModalRun*>& ModalRuns() { return Runs(); }

ModalEndWatchScope::ModalEndWatchScope(ModalEndWatcher& watcher) : watcher_(watcher) {
  Watchers().push_back(&watcher);
}

ModalEndWatchScope::~ModalEndWatchScope() { std::erase(Watchers(), &watcher_); }

int RunModalLoop(const ModalRun& run) {
  RunScope scope(run);
  while (!Ended(run.window)) {
    if (PumpPostedMessages() > 0 || StepSources(run)) continue;
    run.answer_unattended();
    // The unattended answer may have posted its effect; deliver that before judging that the
    // window refused.
    PumpPostedMessages();
    // A window that refuses the unattended answer is closed as cancelled all the same.
    if (!Ended(run.window)) EndDialog(run.window, IDCANCEL);
    win::LogUnattendedAnswer(run.request, Result(run.window), GetWindowText(run.window));
  }
  // The scope is still open, so this run counts itself: a size of 1 means no other run is under
  // way.
  const bool outermost = Runs().size() == 1;
  for (ModalEndWatcher* watcher : std::vector(Watchers()))
    watcher->Ended(run, Result(run.window), outermost);
  return Result(run.window);
}

}  // namespace ui
