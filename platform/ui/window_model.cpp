#include "ui/window_model.h"

#include <algorithm>

#include "ui/drag_drop.h"
#include "ui/window_api.h"
#include "ui/window_table.h"
#include "ui/wnd.h"

namespace ui {

namespace {

using Words = std::vector<std::string>;

// The wrapper attached to the window; never a temporary one, which knows no model.
CWnd* WrapperOf(HWND window) {
  const Window* record = FindWindow(window);
  return record ? record->object : nullptr;
}

// The first answer of `ask` from the shown windows inside `window`, depth first in child order.
template <typename Answer, typename Ask>
std::optional<Answer> FirstAnswer(HWND window, const Ask& ask) {
  for (HWND child : GetChildren(window)) {
    if (!IsWindowVisible(child)) continue;
    if (CWnd* wrapper = WrapperOf(child))
      if (std::optional<Answer> answer = ask(*wrapper)) return answer;
    if (std::optional<Answer> answer = FirstAnswer<Answer>(child, ask)) return answer;
  }
  return std::nullopt;
}

// The same of the windows inside `window` and then inside those shown beside it (its floating
// windows), as a person reaches them all.
template <typename Answer, typename Ask>
std::optional<Answer> FirstAnswerOnScreen(HWND window, const Ask& ask) {
  if (std::optional<Answer> answer = FirstAnswer<Answer>(window, ask)) return answer;
  for (HWND beside : GetShownOwnedWindows(window))
    if (std::optional<Answer> answer = FirstAnswer<Answer>(beside, ask)) return answer;
  return std::nullopt;
}

std::optional<std::string> Offer(HWND window, const Words& words) {
  return FirstAnswerOnScreen<std::string>(
      window, [&words](CWnd& wrapper) { return wrapper.TakeDriverStep(words); });
}

// The shown windows' wrappers inside `window`, depth first in child order.
void ShownWrappers(HWND window, std::vector<CWnd*>& wrappers) {
  for (HWND child : GetChildren(window)) {
    if (!IsWindowVisible(child)) continue;
    if (CWnd* wrapper = WrapperOf(child)) wrappers.push_back(wrapper);
    ShownWrappers(child, wrappers);
  }
}

std::string Joined(const Words& words) {
  std::string text;
  for (const std::string& word : words) text += (text.empty() ? "" : " ") + word;
  return text;
}

// The drag's end is queued before its source starts it, as a person's hand moves on while the
// drag runs; steps left over when the drag did not start are forgotten.
std::string Drag(HWND window, const Words& words) {
  const auto to = std::find(words.begin() + 1, words.end(), "to");
  if (to == words.begin() + 1 || to == words.end() || to + 1 == words.end())
    return "drag takes a source, \"to\" and a target";
  const Words target(to + 1, words.end());
  const std::optional<POINT> end =
      FirstAnswerOnScreen<POINT>(window,
                                 [&target](CWnd& wrapper) { return wrapper.DriverPoint(target); });
  if (!end) return "no place " + Joined(target) + " to drag to";
  Words source{"drag"};
  source.insert(source.end(), words.begin() + 1, to);
  QueueDragStep({DragStep::Hover, *end});
  QueueDragStep({DragStep::Drop, *end});
  const std::optional<std::string> started = Offer(window, source);
  const bool left_over = ClearDragSteps();
  if (!started) return "nothing to drag at " + Joined({source.begin() + 1, source.end()});
  if (!started->empty()) return *started;
  return left_over ? "the drag did not start" : "";
}

}  // namespace

std::vector<std::string> ModelScreenLines(HWND window) {
  CWnd* wrapper = WrapperOf(window);
  return wrapper ? wrapper->ScreenLines() : std::vector<std::string>();
}

std::optional<std::string> RunModelStep(HWND window, const std::vector<std::string>& words) {
  if (words.empty()) return std::nullopt;
  if (words[0] == "drag") return Drag(window, words);
  return Offer(window, words);
}

std::vector<std::string> ModelStepHelp(HWND window) {
  std::vector<CWnd*> wrappers;
  ShownWrappers(window, wrappers);
  for (HWND beside : GetShownOwnedWindows(window)) ShownWrappers(beside, wrappers);
  std::vector<std::string> lines;
  for (const CWnd* wrapper : wrappers)
    for (std::string& line : wrapper->DriverStepHelp())
      if (std::find(lines.begin(), lines.end(), line) == lines.end())
        lines.push_back(std::move(line));
  return lines;
}

}  // namespace ui
