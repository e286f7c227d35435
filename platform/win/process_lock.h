// An exclusive lock on an open file, shared with other processes (flock), taken by a wait that a
// stop ends and that says on the status line what it waits for.
#pragma once

#include <cstdint>
#include <string_view>

namespace win {

// Takes the lock on the open file. Another process may hold it for as long as it likes, and the
// stop signals' handler lets a blocking flock go on: the wait tries again and again instead, and
// ends when a stop is asked (ERROR_CANCELLED). A wait that outlasts the first pauses (most
// holders only save a file) puts `waiting` on the status line until it ends. A lock the system
// refuses answers ERROR_CANTOPEN with the system's error in `error`.
std::int32_t WaitForExclusiveLock(int file, std::string_view waiting, int& error);

}  // namespace win
