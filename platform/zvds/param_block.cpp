/*
 * Writes and reads blocks of tagged items with big-endian numbers. The writer starts with four
 * bytes kept free for the length, appends items, and fills in the length in Close. The reader
 * checks the frame in Open, which must come first, and then each read takes the item at the cursor
 * if its tag and size fit before the end mark. It keeps only a pointer, so the block must outlive
 * the reader.
 */
#include "zvds/param_block.h"

#include <cassert>

namespace zvds {
namespace {

// Tags start at 200, so a single comparison tells them from user marks, which are written bare,
// without a tag.
constexpr std::uint8_t kHeaderMark = 200;
constexpr std::uint8_t kEndMark = 201;
constexpr std::uint8_t kFlag = 202;
constexpr std::uint8_t kShortString = 204;
constexpr std::uint8_t kLongString = 205;
constexpr std::uint8_t kUnsigned8 = 210;
constexpr std::uint8_t kUnsigned16 = 212;
constexpr std::uint8_t kUnsigned32 = 213;

void PutBigEndian(std::uint32_t value, int bytes, std::vector<std::uint8_t>& out) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

}  // namespace

// Four length bytes, the mark and the type take offsets 0 to 5, so the version item starts at 6,
// where Open begins to read.
ParamBlockWriter::ParamBlockWriter(std::uint8_t type, std::uint32_t version)
    : bytes_{0, 0, 0, 0, kHeaderMark, type} {
  Unsigned(version);
}

void ParamBlockWriter::UserMark(std::uint8_t mark) {
  assert(mark < kHeaderMark);
  bytes_.push_back(mark);
}

void ParamBlockWriter::Flag(bool flag) {
  bytes_.push_back(kFlag);
  bytes_.push_back(flag ? 1 : 0);
}

// Takes the narrowest form: 255 is written as 210 255, and 256 as 212 1 0.
void ParamBlockWriter::Unsigned(std::uint32_t value) {
  if (value <= 0xFF) {
    bytes_.push_back(kUnsigned8);
    PutBigEndian(value, 1, bytes_);
  } else if (value <= 0xFFFF) {
    bytes_.push_back(kUnsigned16);
    PutBigEndian(value, 2, bytes_);
  } else {
    bytes_.push_back(kUnsigned32);
    PutBigEndian(value, 4, bytes_);
  }
}

void ParamBlockWriter::String(std::string_view text) {
  assert(text.size() <= 0xFFFF);
  if (text.size() < 256) {
    bytes_.push_back(kShortString);
    PutBigEndian(static_cast<std::uint32_t>(text.size()), 1, bytes_);
  } else {
    bytes_.push_back(kLongString);
    PutBigEndian(static_cast<std::uint32_t>(text.size()), 2, bytes_);
  }
  bytes_.insert(bytes_.end(), text.begin(), text.end());
}

// The length counts the whole block, itself and the end mark included: a block with version 1 and
// no items has 9 bytes. The bytes are moved out, so the writer is not to be used afterwards.
std::vector<std::uint8_t> ParamBlockWriter::Close() {
  bytes_.push_back(kEndMark);
  const auto length = static_cast<std::uint32_t>(bytes_.size());
  for (int i = 0; i < 4; ++i) bytes_[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(length >> (8 * (3 - i)));
  return std::move(bytes_);
}

bool ParamBlockReader::Open(const std::uint8_t* block, std::uint8_t type, std::uint32_t version,
                            std::string& explanation) {
  if (!block) {
    explanation = "No parameter block was given.";
    return false;
  }
  length_ = 0;
  for (int i = 0; i < 4; ++i) length_ = (length_ << 8) | block[i];
  bytes_ = block;
  // The order matters: the length is bounded before it is used to find the last byte.
  if (length_ < 8 || length_ > kMaxBytes || block[4] != kHeaderMark ||
      block[length_ - 1] != kEndMark) {
    explanation = "The parameter block is not a closed block.";
    return false;
  }
  pos_ = 6;
  std::uint32_t found = 0;
  if (block[5] != type || !ReadUnsigned(found) || found != version) {
    explanation = "The parameter block is not of type " + std::to_string(type) + ", version " +
                  std::to_string(version) + ".";
    return false;
  }
  return true;
}

bool ParamBlockReader::ReadMark(std::uint8_t& mark) {
  if (AtEnd() || bytes_[pos_] >= kHeaderMark) return false;
  mark = bytes_[pos_++];
  return true;
}

bool ParamBlockReader::ReadFlag(bool& flag) {
  if (pos_ + 2 >= length_ || bytes_[pos_] != kFlag) return false;
  flag = bytes_[pos_ + 1] != 0;
  pos_ += 2;
  return true;
}

bool ParamBlockReader::ReadUnsigned(std::uint32_t& value) {
  if (pos_ >= length_) return false;
  const std::uint8_t tag = bytes_[pos_];
  const std::size_t size = tag == kUnsigned8 ? 1 : tag == kUnsigned16 ? 2 : tag == kUnsigned32 ? 4 : 0;
  // The item must stop before the last byte, which is the end mark. Failing here leaves both
  // `value` and the cursor as they were.
  if (size == 0 || pos_ + 1 + size >= length_) return false;
  value = 0;
  for (std::size_t i = 0; i < size; ++i) value = (value << 8) | bytes_[pos_ + 1 + i];
  pos_ += 1 + size;
  return true;
}

bool ParamBlockReader::ReadString(std::string& text) {
  if (pos_ >= length_) return false;
  const std::uint8_t tag = bytes_[pos_];
  const std::size_t prefix = tag == kShortString ? 1 : tag == kLongString ? 2 : 0;
  if (prefix == 0 || pos_ + 1 + prefix >= length_) return false;
  std::size_t size = 0;
  for (std::size_t i = 0; i < prefix; ++i) size = (size << 8) | bytes_[pos_ + 1 + i];
  const std::size_t start = pos_ + 1 + prefix;
  if (start + size >= length_) return false;
  text.assign(reinterpret_cast<const char*>(bytes_ + start), size);
  // The text ends at its first zero byte, if it has one, while the cursor moves on by the full
  // stated size.
  text = text.substr(0, text.find('\0'));
  pos_ = start + size;
  return true;
}

}  // namespace zvds
