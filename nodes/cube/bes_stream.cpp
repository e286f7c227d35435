/*
 * Builds and reads blocks of tagged items in one byte vector. The write methods turn a value into
 * a tag and its bytes and pass them to Put, the one place that checks the closed state and the
 * length bound; Close then adds the end mark and fills in the length reserved at the front. The
 * read methods check the tag at the shared cursor and the bytes the item needs, and move the
 * cursor only once the item is accepted, so a refused read can be tried again as another kind.
 * Validate has to come before reading a received block, since it brings the cursor to the first
 * item.
 */
#include "nodes/cube/bes_stream.h"

#include <algorithm>
#include <array>
#include <optional>

namespace {

constexpr std::uint8_t kFlagTag = 202;
constexpr std::uint8_t kShortStringTag = 204;
constexpr std::uint8_t kLongStringTag = 205;
constexpr std::uint8_t kUnsignedTags[3] = {210, 212, 213};
constexpr std::uint8_t kSignedTags[3] = {216, 217, 218};
constexpr std::uint8_t kPhraseTag = 224;
constexpr std::size_t kVersionAt = 6;
// Length, header mark, type, the shortest version item and the end mark.
constexpr std::size_t kShortestBlock = 9;
// Shares its index with the two tag arrays: position 1 pairs tags 212 and 217 with two bytes. The
// three arrays have to keep the same order.
constexpr std::size_t kNumberWidths[3] = {1, 2, 4};

std::uint32_t ReadBigEndian(std::span<const std::uint8_t> bytes) {
  std::uint32_t value = 0;
  for (const std::uint8_t byte : bytes) value = value << 8 | byte;
  return value;
}

// A number item: the tag that fits the magnitude, then the magnitude's bytes.
struct NumberItem {
  std::array<std::uint8_t, 6> bytes{};
  std::size_t size = 0;

  // Takes the narrowest width that holds the magnitude and writes the high byte first. With the
  // unsigned tags, 300 is above 0xFF, so it becomes 212, 1, 44.
  NumberItem(const std::uint8_t (&tags)[3], std::uint32_t magnitude) {
    const std::size_t kind = magnitude <= 0xFF ? 0 : magnitude <= 0xFFFF ? 1 : 2;
    bytes[size++] = tags[kind];
    for (std::size_t i = kNumberWidths[kind]; i-- > 0;) {
      bytes[size++] = static_cast<std::uint8_t>(magnitude >> (8 * i));
    }
  }
  // The view points into this item, so it is good only while the item lives.
  std::span<const std::uint8_t> span() const { return {bytes.data(), size}; }
};

// The width of the number whose tag is `tag`, or nothing when it is not one of `tags`.
std::optional<std::size_t> NumberWidth(const std::uint8_t (&tags)[3], std::uint8_t tag) {
  for (std::size_t kind = 0; kind < 3; ++kind) {
    if (tags[kind] == tag) return kNumberWidths[kind];
  }
  return std::nullopt;
}

// The items of a closed block: after its version item, before its end mark. Nothing when the
// block is not closed (length, header mark, version item or end mark wrong or cut short).
std::optional<std::span<const std::uint8_t>> ItemsOfClosedBlock(
    std::span<const std::uint8_t> block) {
  // This check makes the fixed positions below, up to the version tag at 6, readable without
  // further tests.
  if (block.size() < kShortestBlock) return std::nullopt;
  const std::size_t length = ReadBigEndian(block.first(4));
  // The stated length has to be within the bytes given before it can serve as an index for the end
  // mark. Bytes after that length are ignored.
  if (length < kShortestBlock || length > block.size()) return std::nullopt;
  if (block[4] != BESStream::kHeaderMark || block[length - 1] != BESStream::kEndMark) {
    return std::nullopt;
  }
  const auto width = NumberWidth(kUnsignedTags, block[kVersionAt]);
  if (!width) return std::nullopt;
  const std::size_t items = kVersionAt + 1 + *width;
  // A version tag can claim more bytes than the block has: with length 9 and tag 213, items would
  // start at 11, past the end mark at 8. With tag 210 they start at 8, which gives an empty span
  // and not a refusal.
  if (items > length - 1) return std::nullopt;
  return block.subspan(items, length - 1 - items);
}

}  // namespace

BESStream::BESStream(std::uint8_t type, std::uint32_t version) {
  // The four zeros hold the place of the length, so an open stream states length 0 until Close.
  bytes_ = {0, 0, 0, 0, kHeaderMark, type};
  cursor_ = bytes_.size();
  WriteUnsigned(version);
}

BESStream::BESStream(std::span<const std::uint8_t> block) : cursor_(4), closed_(true) {
  if (block.size() < 4) return;
  // The stated length comes from outside, so it is cut to the bytes given and to the bound before
  // anything is copied.
  const std::size_t length = std::min<std::size_t>(
      {ReadBigEndian(block.first(4)), block.size(), kMaxLength});
  bytes_.assign(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(length));
}

std::uint32_t BESStream::StatedLength() const {
  return bytes_.size() < 4 ? 0 : ReadBigEndian(std::span(bytes_).first(4));
}

// Writes at the cursor; one byte is always left within the bound for the end mark.
BESStream::Status BESStream::Put(std::span<const std::uint8_t> head, std::string_view tail) {
  if (closed_) return kClosed;
  // All checks come before the first change, so a refused write leaves bytes and cursor as they
  // were.
  const std::size_t end = cursor_ + head.size() + tail.size();
  if (end + 1 > kMaxLength) return kTooLarge;
  if (bytes_.size() < end) bytes_.resize(end);
  // Taken after the resize, which may move the storage and make earlier iterators invalid.
  const auto at = bytes_.begin() + static_cast<std::ptrdiff_t>(cursor_);
  std::copy(tail.begin(), tail.end(), std::copy(head.begin(), head.end(), at));
  cursor_ = end;
  return kOk;
}

BESStream::Status BESStream::WriteUserMark(std::uint8_t mark) {
  if (mark > kLastUserMark) return kMarkTooHigh;
  return Put(std::array{mark});
}

BESStream::Status BESStream::WritePhraseMark(std::uint8_t phrase) {
  return Put(std::array{kPhraseTag, phrase});
}

BESStream::Status BESStream::WriteFlag(std::int32_t flag) {
  return Put(std::array<std::uint8_t, 2>{kFlagTag, flag != 0});
}

BESStream::Status BESStream::WriteUnsigned(std::uint32_t value) {
  return Put(NumberItem(kUnsignedTags, value).span());
}

BESStream::Status BESStream::WriteSigned(std::int32_t value) {
  // The magnitude of the most negative value, 2^31, still fits the four bytes.
  const std::uint32_t magnitude =
      value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
  const NumberItem item(kSignedTags, magnitude);
  std::array<std::uint8_t, 7> bytes{};
  std::ranges::copy(item.span(), bytes.begin());
  // The sign byte follows the magnitude: -5 is written as 216, 5, 1.
  bytes[item.size] = value < 0;
  return Put(std::span(bytes).first(item.size + 1));
}

BESStream::Status BESStream::WriteString(std::string_view text) {
  if (text.size() > 0xFFFF) return kStringTooLong;
  const auto n = static_cast<std::uint16_t>(text.size());
  // A text of 300 bytes gets the head 205, 1, 44; one of 255 still fits the short form.
  if (n < 256) return Put(std::array{kShortStringTag, static_cast<std::uint8_t>(n)}, text);
  return Put(std::array{kLongStringTag, static_cast<std::uint8_t>(n >> 8),
                        static_cast<std::uint8_t>(n)},
             text);
}

// Every write left room for the end mark within the bound. A cursor moved back by reading ends
// the block where it stands.
BESStream::Status BESStream::Close() {
  if (closed_) return kClosed;
  // Drops whatever lies beyond the cursor, or grows by the one byte the end mark needs.
  bytes_.resize(cursor_ + 1);
  bytes_[cursor_++] = kEndMark;
  for (std::size_t i = 0; i < 4; ++i) {
    bytes_[i] = static_cast<std::uint8_t>(cursor_ >> (24 - 8 * i));
  }
  closed_ = true;
  return kOk;
}

BESStream::Status BESStream::Append(const BESStream& other) {
  if (closed_) return kClosed;
  // An open stream states 0 and fails here, which also covers a stream appended to itself. A
  // received stream passes only once it has been read through its end mark.
  if (other.cursor_ != other.StatedLength()) return kNotClosed;
  const auto items = ItemsOfClosedBlock(other.bytes_);
  if (!items) return kNotClosed;
  return Put(*items);
}

BESStream::Status BESStream::Append(std::span<const std::uint8_t> block) {
  if (closed_) return kClosed;
  const auto items = ItemsOfClosedBlock(block);
  if (!items) return kNotClosed;
  return Put(*items);
}

BESStream::Status BESStream::Validate(std::uint8_t type, std::uint32_t version) {
  // Refuses a block cut shorter than it states, and one too short for the fixed positions read
  // below.
  if (bytes_.size() < StatedLength() || bytes_.size() <= kVersionAt) return kPastEnd;
  cursor_ = 5;
  if (bytes_[4] != kHeaderMark) return kWrongMark;
  if (bytes_[5] != type) return kOtherType;
  cursor_ = kVersionAt;
  std::uint32_t stored = 0;
  // A cut-off version item stays kPastEnd; another tag in its place becomes kNoVersion.
  if (const Status status = ReadUnsigned(stored)) return status == kPastEnd ? kPastEnd : kNoVersion;
  if (stored < version) return kVersionTooLow;
  if (stored > version) return kVersionTooHigh;
  return kOk;
}

std::uint8_t BESStream::ReadMark() {
  if (!Holds(1)) return kEndMark;
  return bytes_[cursor_++];
}

BESStream::Status BESStream::ReadPhraseMark(std::uint8_t& phrase) {
  if (!Holds(1)) return kPastEnd;
  if (bytes_[cursor_] != kPhraseTag) return kWrongMark;
  if (!Holds(2)) return kPastEnd;
  phrase = bytes_[cursor_ + 1];
  cursor_ += 2;
  return kOk;
}

BESStream::Status BESStream::ReadFlag(std::int32_t& flag) {
  if (!Holds(1)) return kPastEnd;
  if (bytes_[cursor_] != kFlagTag) return kWrongMark;
  if (!Holds(2)) return kPastEnd;
  flag = bytes_[cursor_ + 1];
  cursor_ += 2;
  return kOk;
}

// Reads the number item at the cursor without moving it: its magnitude and its size in bytes,
// `extra` bytes after the magnitude included.
BESStream::Status BESStream::ReadNumber(const std::uint8_t (&tags)[3], std::size_t extra,
                                        std::uint32_t& magnitude, std::size_t& size) const {
  if (!Holds(1)) return kPastEnd;
  const auto width = NumberWidth(tags, bytes_[cursor_]);
  if (!width) return kWrongTag;
  size = 1 + *width + extra;
  // The whole item is checked, sign byte included, so callers can index up to size - 1.
  if (!Holds(size)) return kPastEnd;
  magnitude = ReadBigEndian(std::span(bytes_).subspan(cursor_ + 1, *width));
  return kOk;
}

BESStream::Status BESStream::ReadUnsigned(std::uint32_t& value) {
  std::uint32_t magnitude = 0;
  std::size_t size = 0;
  if (const Status status = ReadNumber(kUnsignedTags, 0, magnitude, size)) return status;
  value = magnitude;
  cursor_ += size;
  return kOk;
}

BESStream::Status BESStream::ReadSigned(std::int32_t& value) {
  std::uint32_t magnitude = 0;
  std::size_t size = 0;
  if (const Status status = ReadNumber(kSignedTags, 1, magnitude, size)) return status;
  const bool negative = bytes_[cursor_ + size - 1] != 0;
  // Widened to 64 bits so that a magnitude of 2^31 can be judged with its sign: it is accepted as
  // negative and refused as positive, with the cursor still on the item.
  const std::int64_t signed_value = negative ? -std::int64_t{magnitude} : std::int64_t{magnitude};
  if (signed_value < INT32_MIN || signed_value > INT32_MAX) return kWrongTag;
  value = static_cast<std::int32_t>(signed_value);
  cursor_ += size;
  return kOk;
}

BESStream::Status BESStream::ReadString(std::string& text) {
  if (!Holds(1)) return kPastEnd;
  const std::uint8_t tag = bytes_[cursor_];
  if (tag != kShortStringTag && tag != kLongStringTag) return kWrongTag;
  const std::size_t width = tag == kShortStringTag ? 1 : 2;
  if (!Holds(1 + width)) return kPastEnd;
  const std::size_t length = ReadBigEndian(std::span(bytes_).subspan(cursor_ + 1, width));
  if (!Holds(1 + width + length)) return kPastEnd;
  const auto begin = bytes_.begin() + static_cast<std::ptrdiff_t>(cursor_ + 1 + width);
  const auto end = begin + static_cast<std::ptrdiff_t>(length);
  text.assign(begin, std::find(begin, end, 0));
  // Moves by the stored length, not by the length of the text returned, so bytes after a zero are
  // skipped too.
  cursor_ += 1 + width + length;
  return kOk;
}

std::int32_t BESStream::GetLength() const {
  return static_cast<std::int32_t>(std::min<std::size_t>(StatedLength(), bytes_.size()));
}

const std::uint8_t* BESStream::GetData() const {
  // The pointer leads into the stream's own storage, so the stream has to outlive its use.
  return GetLength() > 0 ? bytes_.data() : nullptr;
}

std::int32_t BESStream::MakeCArray(std::span<std::uint8_t> buffer) const {
  // A received block of under four bytes leaves the cursor at 4 with nothing held, so the cursor
  // alone is no limit.
  const std::size_t count = std::min(cursor_, bytes_.size());
  if (buffer.size() < count) return 0;
  std::copy_n(bytes_.begin(), count, buffer.begin());
  return static_cast<std::int32_t>(count);
}
