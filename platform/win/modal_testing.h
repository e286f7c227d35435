// Test script of the modal answers: queued answers are given in order, one per request, instead
// of the default; what was asked is recorded. A scripted answer that the message box has no
// button for ends the process with a message, since the code under test showed the wrong box.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "win/modal.h"

namespace win {

void QueueModalAnswer(std::int32_t answer);
std::size_t PendingModalAnswers();

// The requests asked so far, oldest first (the oldest are dropped past kModalRecordLimit).
std::vector<ModalRequest> AskedModals();
void ClearAskedModals();

inline constexpr std::size_t kModalRecordLimit = 1000;

}  // namespace win
