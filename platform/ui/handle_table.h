// Records under 32-bit handles dealt from a counter that skips 0 and the handles still live, as
// menus and image lists are kept.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <utility>

namespace ui {

template <class Record>
class HandleTable {
public:
  std::uint32_t Add(Record record) {
    while (next_ == 0 || records_.contains(next_)) ++next_;
    const std::uint32_t handle = next_++;
    records_.emplace(handle, std::move(record));
    return handle;
  }

  // Stays valid while the record lives, whatever else is added.
  Record* Find(std::uint32_t handle) {
    const auto found = records_.find(handle);
    return found == records_.end() ? nullptr : &found->second;
  }

  bool Remove(std::uint32_t handle) { return records_.erase(handle) == 1; }

private:
  std::unordered_map<std::uint32_t, Record> records_;
  std::uint32_t next_ = 1;
};

}  // namespace ui
