/*
 * Looks up the user name and password for one server in an INI file of the home folder, after
 * checking the owner and mode of the opened file.
 */
#include "zvds/cluster/cluster_account.h"

#include <sys/stat.h>
#include <unistd.h>

#include "win/code_page.h"
#include "win/home.h"
#include "win/profile.h"
#include "zvds/zvds.h"

namespace zvds {

std::uint16_t ReadClusterAccount(const std::string& server, ClusterAccount& account,
                                 std::string& explanation) {
  // Emptied first, so no early return leaves credentials from an earlier call.
  account = ClusterAccount{};
  win::UniqueFd file;
  const std::uint32_t opened = win::OpenHomeFile(kCredentialsFile, win::HomeFileMode::kRead, file);
  // No file is no error: ClusterClient sends no credentials when the user name is empty.
  if (opened == win::ERROR_FILE_NOT_FOUND) return ZVDS_OK;
  struct stat info{};
  if (opened != win::ERROR_SUCCESS || ::fstat(file.get(), &info) != 0) {
    explanation = std::string("The credentials file ") + kCredentialsFile +
                  " of the home folder cannot be opened (it must be a regular file, not a link).";
    return ZVDS_E_ACCESS_DENIED;
  }
  // The mask keeps the group and other bits: 0640 leaves 040 and is refused, 0600 leaves 0 and
  // passes.
  if (info.st_uid != ::geteuid() || (info.st_mode & 077) != 0) {
    explanation = std::string("The credentials file ") + kCredentialsFile +
                  " of the home folder is refused: it must belong to the user and be readable by "
                  "nobody else (mode 0600).";
    return ZVDS_E_ACCESS_DENIED;
  }
  // The home folder is the user's alone, so the file checked is the file the profile reader reads.
  account.user = win::ReadProfileText(kCredentialsFile, server, "User", "");
  account.password = win::ReadProfileText(kCredentialsFile, server, "Password", "");
  return ZVDS_OK;
}

}  // namespace zvds
