// The data pump's clipboard blocks. A block is one movable memory object holding a record per
// cell, row by row, each row left to right, without header or terminator:
//   a number  'v' and the value as an 8-byte little-endian double (9 bytes);
//   a text    't', a length byte n (a longer text keeps its first 255 bytes), the n bytes and a
//             0 byte (n + 3 bytes).
// Nine bytes a cell are reserved up front; the buffer grows by 10000 bytes when a record does not
// fit, and the zero-filled bytes after the last record stay 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/cell_range.h"
#include "excel/wrappers.h"
#include "ole/dispatch_driver.h"
#include "win/global_memory.h"

class CPumpBlock {
public:
  static constexpr std::size_t kValueRecordSize = 9;
  static constexpr std::size_t kGrowth = 10000;
  static constexpr std::size_t kMaxTextLength = 255;

  // Raises the platform's out-of-memory exception when the buffer cannot be had.
  CPumpBlock(std::int32_t rows, std::int32_t columns);
  ~CPumpBlock();
  CPumpBlock(const CPumpBlock&) = delete;
  CPumpBlock& operator=(const CPumpBlock&) = delete;

  void AddValue(double value);
  void AddText(std::string_view text);

  // The bytes of records written so far.
  std::size_t Used() const { return position_; }
  // Unlocks the buffer and hands it over; the block holds nothing afterwards.
  win::HGLOBAL Release();

private:
  // Makes room for `bytes` more; the last byte of the buffer is never written.
  void Reserve(std::size_t bytes);
  void Lock();

  win::HGLOBAL memory_;
  std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t position_ = 0;
};

// The data pump for one writing operation: a counted copy of the application's pump, its target
// sheet, and the blocks handed to it over the clipboard.
class CPumpSession {
public:
  // Raises when no data pump is attached to the server.
  CPumpSession();

  // The worksheet to fill, as "[workbook]sheet".
  void SetTarget(excel::XlWorksheet& worksheet);
  // Puts the block on the clipboard and has the pump paste it over `cells` (worksheet cells
  // counted from 1).
  void Paste(CPumpBlock& block, const CellRect& cells);

private:
  ole::DispatchDriver pump_;
};
