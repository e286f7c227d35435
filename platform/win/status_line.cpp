/*
 * Keeps one status text for the process and passes each change of it to an installable sink. Text
 * and sink share a mutex that stays locked while the sink runs, so a sink must not call these
 * functions itself: the mutex is not recursive.
 */
#include "win/status_line.h"

#include <mutex>
#include <utility>

namespace win {

namespace {

struct Status {
  std::mutex mutex;
  std::string text;
  StatusSink sink;
};

Status& TheStatus() {
  static Status status;
  return status;
}

}  // namespace

void SetStatusLine(std::string_view text) {
  Status& status = TheStatus();
  const std::lock_guard lock(status.mutex);
  if (status.text == text) return;
  status.text = text;
  if (status.sink) status.sink(status.text);
}

std::string StatusLine() {
  Status& status = TheStatus();
  const std::lock_guard lock(status.mutex);
  return status.text;
}

StatusSink SetStatusSink(StatusSink sink) {
  Status& status = TheStatus();
  const std::lock_guard lock(status.mutex);
  // Once the lock is held the replaced sink is no longer running; the new one hears nothing until
  // the text next changes.
  return std::exchange(status.sink, std::move(sink));
}

}  // namespace win
