// The modal loop: while a window runs modally its owner chain is disabled, posted messages are
// delivered, and input comes from a stack of input sources (a test script, the zvxl shell, then
// the answers queued with the modal service). When no source has anything for the window, it is
// answered as a person who is not there would answer it, and that is logged; the loop never
// waits for input that will not come.
#pragma once

#include <functional>

#include "ui/types.h"
#include "win/modal.h"

namespace ui {

struct ModalRun {
  HWND window = kNoWindow;
  // What the window is for the log and for the queued answers: its kind, owner, text and caption.
  win::ModalRequest request;
  // What a person who is not there does (Escape for a dialog, the default button of a box).
  std::function<void()> answer_unattended;
};

class InputSource {
public:
  virtual ~InputSource() = default;
  // Gives the innermost modal window one input; false when the source has nothing for it.
  virtual bool Step(const ModalRun& run) = 0;
};

// Sources are asked from the last pushed down to the first.
void PushInputSource(InputSource& source);
void PopInputSource(InputSource& source);

class InputSourceScope {
public:
  explicit InputSourceScope(InputSource& source) : source_(source) { PushInputSource(source); }
  ~InputSourceScope() { PopInputSource(source_); }
  InputSourceScope(const InputSourceScope&) = delete;
  InputSourceScope& operator=(const InputSourceScope&) = delete;

private:
  InputSource& source_;
};

// Told of every modal window as it ends, with its result and whether no other modal window held
// it: the caller of a request that answers the same for done and not done (a dialog cancelled, a
// refusal shown) learns from it what happened.
class ModalEndWatcher {
public:
  virtual ~ModalEndWatcher() = default;
  virtual void Ended(const ModalRun& run, int result, bool outermost) = 0;
};

class ModalEndWatchScope {
public:
  explicit ModalEndWatchScope(ModalEndWatcher& watcher);
  ~ModalEndWatchScope();
  ModalEndWatchScope(const ModalEndWatchScope&) = delete;
  ModalEndWatchScope& operator=(const ModalEndWatchScope&) = delete;

private:
  ModalEndWatcher& watcher_;
};

// The modal runs under way, outermost first.
const std::vector<const ModalRun*>& ModalRuns();

// Runs the window until EndDialog and answers its result (IDCANCEL when the window was destroyed
// instead). The window is left to the caller to destroy.
int RunModalLoop(const ModalRun& run);

}  // namespace ui
