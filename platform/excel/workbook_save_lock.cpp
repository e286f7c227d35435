/*
 * Opens the lock file in the home folder and waits for an exclusive lock on it, so that
 * construction either ends with the lock held or raises. The messages promise that nothing was
 * saved, so a save has to construct the lock before it writes.
 */
#include "excel/workbook_save_lock.h"

#include <cstring>
#include <string>

#include "excel/excel_error.h"
#include "win/file_status.h"
#include "win/process_lock.h"

namespace excel {

WorkbookSaveLock::WorkbookSaveLock() {
  const std::string path = win::HomeFolder() + "/" + std::string(kWorkbookSaveLockName);
  if (const std::uint32_t status =
          win::OpenHomeFile(kWorkbookSaveLockName, win::HomeFileMode::kAppend, file_))
    Raise("The lock file of workbook saves " + path + " cannot be used: " +
          win::FileStatusText(path, status) + ". Nothing was saved.");
  // An errno value from the wait, read only in the default case.
  int error = 0;
  switch (win::WaitForExclusiveLock(
      file_.get(),
      "Waiting for a workbook save, which another process is making (Ctrl-C stops the wait)",
      error)) {
    case win::ERROR_SUCCESS: return;
    case win::ERROR_CANCELLED:
      Raise("The save was stopped while it waited for another process's save. Nothing was saved.");
    default:
      Raise("The lock file of workbook saves " + path + " cannot be locked: " +
            std::strerror(error) + ". Nothing was saved.");
  }
}

}  // namespace excel
