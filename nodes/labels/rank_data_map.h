// The ordinals a label holds, one per rank node of the other axis, keyed by the rank node's
// serial number (CRankNode::GetSerial). Serials are never reused, so the entry of a rank node
// that is gone can never be read as another node's.
//
// A label holds an entry for each rank of the other axis, seldom more than a few, and every leaf
// of a ranked report holds them, in the report and in each undo copy of it: the entries are kept
// in one small vector searched in order, where a hash map of its own cost each label three
// allocations and about 110 bytes.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

class RankDataMap {
public:
  using Entry = std::pair<std::uint64_t, std::int32_t>;
  using const_iterator = std::vector<Entry>::const_iterator;

  const_iterator begin() const { return entries_.begin(); }
  const_iterator end() const { return entries_.end(); }
  bool empty() const { return entries_.empty(); }

  const_iterator find(std::uint64_t serial) const {
    return std::ranges::find(entries_, serial, &Entry::first);
  }
  // The ordinal of the serial, a new entry of 0 when it has none.
  std::int32_t& operator[](std::uint64_t serial) {
    const auto found = std::ranges::find(entries_, serial, &Entry::first);
    return found != entries_.end() ? found->second : entries_.emplace_back(serial, 0).second;
  }
  // Adds the entry unless the serial has one already.
  void emplace(std::uint64_t serial, std::int32_t ordinal) {
    if (find(serial) == end()) entries_.emplace_back(serial, ordinal);
  }
  // How many entries went: 0 or 1.
  std::size_t erase(std::uint64_t serial) {
    return static_cast<std::size_t>(std::erase_if(
        entries_, [serial](const Entry& entry) { return entry.first == serial; }));
  }

  // Each serial replaced by its partner, in place and in order; an entry without one goes.
  void Rekey(const std::unordered_map<std::uint64_t, std::uint64_t>& partners) {
    auto kept = entries_.begin();
    for (const auto& [serial, ordinal] : entries_) {
      if (const auto partner = partners.find(serial); partner != partners.end())
        *kept++ = {partner->second, ordinal};
    }
    entries_.erase(kept, entries_.end());
  }

private:
  std::vector<Entry> entries_;
};
