// The node library's one door to the data server, zvds32. The cube code calls the data server's
// functions by their own names (zvds/zvds.h, included here) and uses these helpers for what all
// the call sites share: the explanation of a status, the answers the data server allocates, and
// the parameter blocks it hands over.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "zvds/zvds.h"

// The parameter blocks of the suppression calls (zvdsFilterQuery, zvdsFilterDataQuery and their
// axes): type 1, version 2.
inline constexpr std::uint8_t kFilterBlockType = 1;
inline constexpr std::uint32_t kFilterBlockVersion = 2;

// The data server's explanation of the last status of `connection` (0: its last failure), read
// into buffers of 512, 1024 and 2048 bytes in turn until it fits (cut at 2047 bytes).
std::string DataServerExplanation(std::uint16_t connection);

// A parameter block the data server hands over by address (the open answer's permission block,
// the file-type block): its bytes as its own length states them, within BESStream's bound. The
// data server is in the process and states the lengths of its own blocks; empty for null.
std::span<const std::uint8_t> DataServerBlock(const std::uint8_t* block);

// The caller's record for an answer that the data server allocates, handed back to it
// (zvdsDestroyAllocatedObject) exactly once, when the holder goes: on every path, whether the
// call that filled it succeeded or not.
template <class Record, std::uint16_t kKind>
class DataServerAnswer {
public:
  explicit DataServerAnswer(std::uint16_t connection) : connection_(connection) {}
  ~DataServerAnswer() { zvdsDestroyAllocatedObject(connection_, kKind, &record_); }
  DataServerAnswer(const DataServerAnswer&) = delete;
  DataServerAnswer& operator=(const DataServerAnswer&) = delete;

  Record* get() { return &record_; }
  Record* operator->() { return &record_; }
  const Record& operator*() const { return record_; }

private:
  std::uint16_t connection_;
  Record record_{};
};

// Extended-query and parent answers (zvdsQueryEx).
using QueryAnswer = DataServerAnswer<ZVDS_QX, ZVDS_OBJECT_QUERY_ANSWER>;
// The filter-query answer (zvdsFilterQuery).
using FilterAnswer = DataServerAnswer<ZVDS_FQ, ZVDS_OBJECT_FILTER_ANSWER>;
// The open answer (zvdsOpenEx).
using OpenAnswer = DataServerAnswer<ZVDS_OPEN_ANSWER, ZVDS_OBJECT_OPEN_ANSWER>;
