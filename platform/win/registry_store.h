// This process's view of the registry file: reloaded when another process saved it, changed
// under a lock shared with the other processes, saved atomically after each change, or once for
// the changes of a batch.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>

#include "win/home.h"
#include "win/registry_faults.h"
#include "win/registry_handles.h"
#include "win/registry_key.h"

namespace win {

class RegistryStore {
public:
  static RegistryStore& Instance();

  // Runs `read` on the registry as the file holds it now.
  std::int32_t Read(const std::function<std::int32_t(const RegistryTree&)>& read);
  // Runs `change` on a copy of the registry as the file holds it now, under the lock; when it
  // succeeds and changed something, saves the copy and keeps it. On any failure nothing changes:
  // a `change` that fails must leave the tree it is given as it found it (in a batch it is given
  // the registry itself).
  std::int32_t Change(const std::function<std::int32_t(RegistryTree&)>& change);

  // Until EndBatch, the lock stays held and changes are kept in memory, then saved once: an
  // installation sets hundreds of values, and saving the whole file for each one was most of a
  // fresh process's start. Reads see the batch's changes. EndBatch answers the save's status; when
  // the save fails the batch's changes are dropped and the registry is the file's again.
  std::int32_t BeginBatch();
  std::int32_t EndBatch();

  RegistryHandles& handles() { return handles_; }
  RegistryFaults& faults() { return faults_; }
  void Reset();

private:
  // What identifies the file last read: files are replaced by a rename and the one read is kept
  // open, so a file saved since then has another inode.
  struct FileStamp {
    std::string home;
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    std::timespec modified{};

    bool operator==(const FileStamp& other) const;
  };

  std::int32_t LockFile(UniqueFd& file);
  void Report(const std::string& line);
  std::int32_t OpenFile(UniqueFd& file, FileStamp& stamp);
  std::int32_t CatchUp(bool locked);
  std::int32_t Reload();
  std::int32_t SetAside(const FileStamp& corrupt, const std::string& problem);
  std::int32_t Save(const RegistryTree& tree);

  RegistryTree tree_;
  std::optional<FileStamp> stamp_;
  // Held from BeginBatch to EndBatch, with the tree as the batch found it.
  std::optional<UniqueFd> batch_lock_;
  RegistryTree before_batch_;
  UniqueFd loaded_;
  RegistryHandles handles_;
  RegistryFaults faults_;
  std::string reported_;  // the last fault said, until the registry works again
};

}  // namespace win
