// The lock that zvxl processes of one home folder hold while one of them saves a workbook's file,
// from its check whether another process changed the file to the rename that replaces it: two
// saves of one file at the same moment would each find it unchanged, and the later rename would
// drop the other's work unseen.
#pragma once

#include "win/home.h"

namespace excel {

// The lock file's name in the home folder.
inline constexpr std::string_view kWorkbookSaveLockName = "workbook-save.lock";

class WorkbookSaveLock {
public:
  // Waits while another process holds the lock, saying so on the status line. Raises, with
  // nothing held, when a stop ends the wait or the lock file cannot be used (naming it and why).
  WorkbookSaveLock();

private:
  win::UniqueFd file_;
};

}  // namespace excel
