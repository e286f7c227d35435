#include "ui/script_driver.h"

#include "ui/driver_step.h"
#include "ui/window_api.h"

namespace ui {

ScriptDriver::ScriptDriver(std::string_view script) {
  int number = 0;
  for (std::size_t start = 0; start < script.size();) {
    const std::size_t end = std::min(script.find('\n', start), script.size());
    const std::string_view text = script.substr(start, end - start);
    ++number;
    start = end + 1;
    std::string caption;
    std::vector<std::string> words;
    // Blank and comment lines are no steps; lines that do not parse are, and fail when reached.
    if (!ParseDriverLine(text, caption, words) || !words.empty() || !caption.empty())
      lines_.push_back({number, std::string(text)});
  }
}

void ScriptDriver::Fail(const Line& line, const std::string& why) {
  failures_.push_back("line " + std::to_string(line.number) + ": " + line.text + ": " + why);
  stopped_ = true;
}

bool ScriptDriver::Step(const ModalRun& run) {
  if (stopped_ || lines_.empty()) return false;
  // Taken before it runs: a window the step opens asks for the lines after it.
  const Line line = lines_.front();
  lines_.pop_front();
  std::string caption;
  std::vector<std::string> words;
  if (!ParseDriverLine(line.text, caption, words)) {
    Fail(line, "a quote or bracket is not closed");
    return false;
  }
  const std::string title = GetWindowText(run.window);
  if (!caption.empty() && caption != title) {
    Fail(line, "the window open is [" + title + "]");
    return false;
  }
  const std::string failure = RunDriverStep(run.window, words);
  if (!failure.empty()) {
    Fail(line, failure);
    return false;
  }
  return true;
}

std::vector<std::string> ScriptDriver::Failures() const {
  std::vector<std::string> failures = failures_;
  for (const Line& line : lines_)
    failures.push_back("line " + std::to_string(line.number) + ": " + line.text + ": left over");
  return failures;
}

}  // namespace ui
