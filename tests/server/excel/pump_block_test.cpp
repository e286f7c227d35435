// The data pump's clipboard blocks byte by byte: value and text records, the reserved nine bytes
// a cell, growth only for a record that does not fit, a text cut to 255 bytes, and the hand-off.
#include "server/excel/pump_block.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <vector>

#include "win/exception.h"
#include "win/global_memory_testing.h"

namespace {

// The bytes of a block handed over, which the test then frees.
std::vector<std::uint8_t> Bytes(CPumpBlock& block) {
  const win::HGLOBAL memory = block.Release();
  const std::size_t size = win::GlobalSize(memory);
  const auto* data = static_cast<const std::uint8_t*>(win::GlobalLock(memory));
  std::vector<std::uint8_t> bytes(data, data + size);
  win::GlobalUnlock(memory);
  win::GlobalFree(memory);
  return bytes;
}

std::vector<std::uint8_t> ValueRecord(double value) {
  std::vector<std::uint8_t> record{'v'};
  const auto bits = std::bit_cast<std::uint64_t>(value);
  for (int i = 0; i < 8; ++i) record.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
  return record;
}

TEST(PumpBlock, FullBlockOfValuesFitsItsReservedBytes) {
  CPumpBlock block(2, 3);
  for (int i = 1; i <= 6; ++i) block.AddValue(i);
  EXPECT_EQ(block.Used(), 54u);
  const std::vector<std::uint8_t> bytes = Bytes(block);
  // No growth: 54 bytes of records in the 55 bytes reserved, the last one 0.
  ASSERT_EQ(bytes.size(), 55u);
  std::vector<std::uint8_t> expected;
  for (int i = 1; i <= 6; ++i) {
    const auto record = ValueRecord(i);
    expected.insert(expected.end(), record.begin(), record.end());
  }
  expected.push_back(0);
  EXPECT_EQ(bytes, expected);
}

TEST(PumpBlock, TextRecords) {
  struct Case {
    std::string text;
    std::size_t length;  // of the text kept
  };
  const Case cases[] = {
      {"", 0}, {"n/a", 3}, {std::string(255, 'x'), 255}, {std::string(300, 'y'), 255}};
  for (const Case& c : cases) {
    CPumpBlock block(1, 1);
    block.AddText(c.text);
    EXPECT_EQ(block.Used(), c.length + 3) << c.text.size();
    const std::vector<std::uint8_t> bytes = Bytes(block);
    ASSERT_GE(bytes.size(), c.length + 3);
    EXPECT_EQ(bytes[0], 't');
    EXPECT_EQ(bytes[1], c.length);
    EXPECT_EQ(std::string(bytes.begin() + 2, bytes.begin() + 2 + c.length),
              c.text.substr(0, c.length));
    EXPECT_EQ(bytes[c.length + 2], 0);
    // Growth comes in steps of 10000 bytes and only when the record did not fit.
    EXPECT_EQ(bytes.size(), c.length + 3 <= 9 ? 10u : 10u + CPumpBlock::kGrowth) << c.text.size();
  }
}

TEST(PumpBlock, FailedAllocationAndGrowthRaiseWithoutWritingPastTheBuffer) {
  win::FailNextGlobalAllocations(1);
  EXPECT_THROW(CPumpBlock(2, 2), win::MemoryException);
  win::ClearGlobalAllocationFaults();

  CPumpBlock block(1, 1);
  win::FailNextGlobalAllocations(1);
  EXPECT_THROW(block.AddText(std::string(20, 'z')), win::MemoryException);
  win::ClearGlobalAllocationFaults();
  EXPECT_EQ(block.Used(), 0u);
  block.AddValue(2.5);
  EXPECT_EQ(Bytes(block), [] {
    auto bytes = ValueRecord(2.5);
    bytes.push_back(0);
    return bytes;
  }());
}

}  // namespace
