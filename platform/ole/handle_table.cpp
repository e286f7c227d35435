/*
 * Deals out integer handles for object pointers and finds the pointer again only under the type it
 * was entered with. The table does not own the objects.
 */
#include "ole/handle_table.h"

#include <limits>

#include "win/exception.h"

namespace ole {

HandleTable& HandleTable::Instance() {
  static HandleTable table;
  return table;
}

Handle HandleTable::AddEntry(void* object, std::type_index kind) {
  constexpr Handle kLast = std::numeric_limits<Handle>::max();
  // Every positive 32-bit value in use would take more memory than the process has.
  if (entries_.size() >= static_cast<std::size_t>(kLast)) throw win::MemoryException();
  while (entries_.contains(next_)) next_ = next_ == kLast ? 1 : next_ + 1;
  const Handle handle = next_;
  // Wraps to 1, which avoids signed overflow and never deals out kNoHandle or a negative handle.
  next_ = next_ == kLast ? 1 : next_ + 1;
  entries_.emplace(handle, Entry{object, kind});
  return handle;
}

void* HandleTable::FindEntry(Handle handle, std::type_index kind) const {
  const auto found = entries_.find(handle);
  // The type must match exactly: an object entered as a derived class is not found as its base.
  if (found == entries_.end() || found->second.kind != kind) return nullptr;
  return found->second.object;
}

}  // namespace ole
