// Test script of the launchers: answers queued per kind are given in order, one per request;
// a kind whose queue is empty succeeds. Every request is recorded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "win/launcher.h"

namespace win {

void QueueShellExecuteResult(std::int32_t result);
void QueueWinHelpResult(bool result);
// The last error CreateProcess leaves when it fails; 0 queues a success.
void QueueCreateProcessError(std::uint32_t error);

// The requests so far, oldest first (the oldest are dropped past kLaunchRecordLimit).
std::vector<LaunchRequest> LaunchRequests();
void ClearLaunchRequests();

inline constexpr std::size_t kLaunchRecordLimit = 1000;

}  // namespace win
