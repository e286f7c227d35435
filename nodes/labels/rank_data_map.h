// The ordinals a label holds, one per rank node of the other axis, keyed by the rank node's
// serial number (CRankNode::GetSerial). Serials are never reused, so the entry of a rank node
// that is gone can never be read as another node's.
//
// A label holds an entry for each rank of the other axis, seldom more than one, and every leaf
// of a ranked report holds them, in the report and in each undo copy of it (each navigator step
// copies the report twice). The map lies in the label itself: one entry is kept in place, and
// only two or more take a block of the heap, searched in order. A map behind a pointer cost each
// copied label two allocations, and every read of an ordinal two more places in memory.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <utility>

class RankDataMap {
public:
  struct Entry {
    std::uint64_t serial;
    std::int32_t ordinal;
  };
  using const_iterator = const Entry*;

  RankDataMap() = default;
  RankDataMap(const RankDataMap& other) { Append(other); }
  RankDataMap(RankDataMap&& other) noexcept { Take(other); }
  RankDataMap& operator=(const RankDataMap& other) {
    if (this != &other) {
      clear();
      Append(other);
    }
    return *this;
  }
  RankDataMap& operator=(RankDataMap&& other) noexcept {
    if (this != &other) {
      clear();
      Take(other);
    }
    return *this;
  }
  ~RankDataMap() { clear(); }

  const_iterator begin() const { return Data(); }
  const_iterator end() const { return Data() + count_; }
  bool empty() const { return count_ == 0; }
  std::size_t size() const { return count_; }

  const_iterator find(std::uint64_t serial) const {
    return std::ranges::find(*this, serial, &Entry::serial);
  }
  // The ordinal of the serial, a new entry of 0 when it has none.
  std::int32_t& operator[](std::uint64_t serial) {
    Entry* found = Data() + (find(serial) - begin());
    return found != Data() + count_ ? found->ordinal : Push({serial, 0}).ordinal;
  }
  // Adds the entry unless the serial has one already.
  void emplace(std::uint64_t serial, std::int32_t ordinal) {
    if (find(serial) == end()) Push({serial, ordinal});
  }
  // How many entries went: 0 or 1.
  std::size_t erase(std::uint64_t serial) {
    Entry* entries = Data();
    Entry* found = entries + (find(serial) - begin());
    if (found == entries + count_) return 0;
    std::copy(found + 1, entries + count_, found);
    Shrink(count_ - 1);
    return 1;
  }
  void clear() {
    if (count_ > 1) delete[] many_;
    count_ = 0;
    one_ = {};
  }

  // Each serial replaced by its partner, in place and in order; an entry without one goes.
  void Rekey(const std::unordered_map<std::uint64_t, std::uint64_t>& partners) {
    Entry* entries = Data();
    std::uint32_t kept = 0;
    for (std::uint32_t i = 0; i < count_; ++i) {
      if (const auto partner = partners.find(entries[i].serial); partner != partners.end())
        entries[kept++] = {partner->second, entries[i].ordinal};
    }
    Shrink(kept);
  }

private:
  // Two or more entries lie in a block of the heap whose room is the count rounded up to a
  // power of two.
  static std::uint32_t Room(std::uint32_t count) { return std::bit_ceil(count); }

  Entry* Data() { return count_ > 1 ? many_ : &one_; }
  const Entry* Data() const { return count_ > 1 ? many_ : &one_; }

  Entry& Push(Entry entry) {
    if (count_ > 0 && count_ == Room(count_)) {
      Entry* grown = new Entry[Room(count_ + 1)];
      std::copy(Data(), Data() + count_, grown);
      if (count_ > 1) delete[] many_;
      many_ = grown;
    }
    ++count_;
    return Data()[count_ - 1] = entry;
  }
  // Keeps the first `count` entries; one left goes back in place.
  void Shrink(std::uint32_t count) {
    if (count_ > 1 && count <= 1) {
      Entry* block = many_;
      one_ = count == 1 ? block[0] : Entry{};
      delete[] block;
    }
    count_ = count;
  }
  void Append(const RankDataMap& other) {
    for (const Entry& entry : other) Push(entry);
  }
  void Take(RankDataMap& other) {
    if (other.count_ > 1)
      many_ = other.many_;
    else
      one_ = other.one_;
    count_ = std::exchange(other.count_, 0);
    other.one_ = {};
  }

  union {
    Entry one_{};
    Entry* many_;
  };
  std::uint32_t count_ = 0;
};
