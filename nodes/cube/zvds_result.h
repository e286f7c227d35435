// A cell value record of the data server, with the assignments and the comparison the library
// uses on it.
#pragma once

#include <cstdint>
#include <cstring>

#include "nodes/cube/data_server.h"

class CZVDSResult {
public:
  CZVDSResult() = default;
  explicit CZVDSResult(const ZVDS_RESULT& record) : record_(record) {}
  virtual ~CZVDSResult() = default;
  CZVDSResult(const CZVDSResult&) = default;
  CZVDSResult& operator=(const CZVDSResult&) = default;

  CZVDSResult& operator=(const ZVDS_RESULT& record);
  // A 32-bit integer value; the other four value bytes stay as they were.
  CZVDSResult& operator=(std::int32_t value);
  CZVDSResult& operator=(double value);
  // An 8-byte integer value.
  CZVDSResult& operator=(const std::uint8_t (&value)[8]);

  // Equal statuses, kinds and scales, then equal values of that kind (a double that is not a
  // number equals any double); records of another kind are equal.
  bool operator==(const ZVDS_RESULT& record) const;
  bool operator==(const CZVDSResult& other) const { return *this == other.record_; }

  ZVDS_RESULT& GetData() { return record_; }
  const ZVDS_RESULT& GetData() const { return record_; }
  std::int32_t GetInt32() const;
  const std::uint8_t (&GetSInt64() const)[8] { return record_.value; }
  double GetFloat() const;

private:
  void SetValueHeader(std::uint16_t kind);

  ZVDS_RESULT record_{};
};
