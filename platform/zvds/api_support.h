// What every call of the data server does first and how it reports a failure.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "zvds/engine.h"

namespace zvds {

// Starts a call: ZVDS_OK, or the injected failure of the next call, already recorded.
std::uint16_t BeginCall(std::uint16_t connection);

// Starts a call on an open cube: ZVDS_OK and the connection, or the failure, already recorded.
std::uint16_t BeginCall(std::uint16_t connection, Connection*& open);

// Records a failure whose explanation is UTF-8 (file names, library messages) and answers it.
std::uint16_t Fail(std::uint16_t connection, std::uint16_t status, const std::string& utf8);

// Records the exception being handled at the boundary of a call and answers its status: no C++
// exception may leave a C function. Out of memory answers ZVDS_E_NO_MEMORY, anything else
// ZVDS_E_INTERNAL. Call only from a catch handler.
std::uint16_t CaughtAtBoundary(std::uint16_t connection) noexcept;

// The freshness stamp of an open cube, as zvdsGetStatus answers it.
std::uint32_t CurrentStamp(const Connection& connection);

// Copies at most `capacity` of `values` (a null buffer counts as no room) and answers the full
// count in `*count`: a count above the capacity asks the caller to call again.
template <typename T>
void CopyCounted(const std::vector<T>& values, T* buffer, std::uint16_t capacity,
                 std::uint16_t* count) {
  if (buffer) std::copy_n(values.begin(), std::min<std::size_t>(values.size(), capacity), buffer);
  *count = static_cast<std::uint16_t>(std::min<std::size_t>(values.size(), 0xFFFF));
}

// The same for a list of IDs, closed by a 0 when the buffer has room for it: callers read such
// lists up to their first 0.
inline void CopyCountedIds(const std::vector<std::uint32_t>& ids, std::uint32_t* buffer,
                           std::uint16_t capacity, std::uint16_t* count) {
  CopyCounted(ids, buffer, capacity, count);
  if (buffer && ids.size() < capacity) buffer[ids.size()] = 0;
}

}  // namespace zvds
