#include "zvds/param_block.h"

#include <cassert>

namespace zvds {
namespace {

constexpr std::uint8_t kHeaderMark = 200;
constexpr std::uint8_t kEndMark = 201;
constexpr std::uint8_t kShortString = 204;
constexpr std::uint8_t kLongString = 205;
constexpr std::uint8_t kUnsigned8 = 210;
constexpr std::uint8_t kUnsigned16 = 212;
constexpr std::uint8_t kUnsigned32 = 213;

void PutBigEndian(std::uint32_t value, int bytes, std::vector<std::uint8_t>& out) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

}  // namespace

ParamBlockWriter::ParamBlockWriter(std::uint8_t type, std::uint32_t version)
    : bytes_{0, 0, 0, 0, kHeaderMark, type} {
  Unsigned(version);
}

void ParamBlockWriter::UserMark(std::uint8_t mark) {
  assert(mark < kHeaderMark);
  bytes_.push_back(mark);
}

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

std::vector<std::uint8_t> ParamBlockWriter::Close() {
  bytes_.push_back(kEndMark);
  const auto length = static_cast<std::uint32_t>(bytes_.size());
  for (int i = 0; i < 4; ++i) bytes_[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(length >> (8 * (3 - i)));
  return std::move(bytes_);
}

}  // namespace zvds
