// The byte programs that the data server's extended query runs: subsets, filters, ranks and cell
// queries. Operands are little-endian and unpadded; terms are written in postfix order, an
// operator after the terms it combines and a condition after the values it tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "zvds/zvds.h"

class ZVDSCategory;

class CQueryByteArray {
public:
  void RemoveAll() { bytes_.clear(); }
  void Add(std::uint8_t byte) { bytes_.push_back(byte); }
  // Four bytes, low byte first.
  void Add(std::uint32_t value);
  // The characters, then a zero byte.
  void Add(std::string text);
  // The 14 bytes of the record as they stand.
  void Add(const ZVDS_RESULT& constant);
  // The first byte, or null while the array is empty; valid until the next append or RemoveAll.
  const std::uint8_t* GetExprPtr() const { return bytes_.empty() ? nullptr : bytes_.data(); }
  const std::vector<std::uint8_t>& GetBytes() const { return bytes_; }

private:
  std::vector<std::uint8_t> bytes_;
};

// Opcodes of the subset programs.
namespace set_op {
inline constexpr std::uint8_t kEnd = 0;
inline constexpr std::uint8_t kClose = 1;
inline constexpr std::uint8_t kLess = 12;
inline constexpr std::uint8_t kLessOrEqual = 13;
inline constexpr std::uint8_t kEqual = 14;
inline constexpr std::uint8_t kGreaterOrEqual = 16;
inline constexpr std::uint8_t kGreater = 17;
inline constexpr std::uint8_t kConstant = 22;
inline constexpr std::uint8_t kCellValue = 27;
inline constexpr std::uint8_t kMembersAtLevel = 101;
inline constexpr std::uint8_t kCategory = 102;
inline constexpr std::uint8_t kToRegister = 108;
inline constexpr std::uint8_t kFromRegister = 109;
inline constexpr std::uint8_t kCloseSubset = 110;
inline constexpr std::uint8_t kIntersection = 111;
inline constexpr std::uint8_t kUnion = 112;
inline constexpr std::uint8_t kDifference = 113;
inline constexpr std::uint8_t kAncestorsAtLevel = 114;
inline constexpr std::uint8_t kNameMatch = 121;
inline constexpr std::uint8_t kMatchText = 122;
inline constexpr std::uint8_t kMatchRule = 124;
inline constexpr std::uint8_t kStoreConstant = 128;
inline constexpr std::uint8_t kKeepWhere = 141;
inline constexpr std::uint8_t kLargest = 143;
inline constexpr std::uint8_t kSmallest = 144;
inline constexpr std::uint8_t kSearchDomain = 151;
}  // namespace set_op

// Find flags of a find subset.
namespace find_flag {
inline constexpr std::uint32_t kContains = 0x01;
inline constexpr std::uint32_t kBeginsWith = 0x02;
inline constexpr std::uint32_t kEndsWith = 0x04;
inline constexpr std::uint32_t kMatchCase = 0x08;
inline constexpr std::uint32_t kLongNames = 0x10;
inline constexpr std::uint32_t kWildCards = 0x20;
// A search of the report's own labels (the find dialogs' report page).
inline constexpr std::uint32_t kAllRowLabels = 0x40;
inline constexpr std::uint32_t kAllColumnLabels = 0x80;
}  // namespace find_flag

// The terms that the find and advanced subsets put together.
namespace set_terms {

// The match rule: 2 contains, 4 begins with, 8 ends with, 12 whole name; long names clear the
// contains bit; a case-sensitive match adds 1.
std::uint8_t MatchByte(std::uint32_t flags);
// A name match on the preceding term; nothing for an empty text.
void FindCondition(CQueryByteArray& expression, const std::string& text, std::uint32_t flags);
// The members of each search dimension (null entries skipped) that match, joined, then the close.
void FindExpression(CQueryByteArray& expression, const std::vector<ZVDSCategory*>& dimensions,
                    const std::string& text, std::uint32_t flags);
// Takes each excluded category off the preceding term.
void ExcludeTerms(CQueryByteArray& expression, const std::vector<ZVDSCategory*>& categories);
// Keeps what the preceding term shares with the included categories.
void IncludeTerms(CQueryByteArray& expression, const std::vector<ZVDSCategory*>& categories);
// The count of a largest or smallest restriction (types 1 and 2) into register 8.
void ValueConstants(CQueryByteArray& expression, std::int32_t type, const ZVDS_RESULT& first);
// The value restriction of `type` (1 to 8) on the preceding term; nothing for another type.
void ValueCondition(CQueryByteArray& expression, std::int32_t type, const ZVDS_RESULT& first,
                    const ZVDS_RESULT& second);

}  // namespace set_terms
