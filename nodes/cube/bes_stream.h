// Parameter blocks exchanged with the data server and its dialog library: a self-describing
// byte stream of tagged items. Its bytes are an interface with the other side, so every byte is
// fixed (docs/decisions-nodes.md has the layout).
//
//   bytes 0-3  total length, end mark included, big-endian (written by Close)
//   byte 4     header mark 200
//   byte 5     stream type
//   from 6     the version, as an unsigned item
//   ...        items
//   last       end mark 201
//
// Items: 0-199 a user mark (the tag alone); 202 flag (1 byte); 204 / 205 text with a 1- / 2-byte
// length; 210 / 212 / 213 unsigned in 1 / 2 / 4 bytes; 216 / 217 / 218 signed: magnitude in 1 /
// 2 / 4 bytes, then a sign byte (1 negative); 224 phrase mark (1 byte). Numbers are big-endian.
//
// One cursor serves writing and reading. A block received from outside is read within its own
// bytes only: an item that would run past them is refused with kPastEnd.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class BESStream {
public:
  enum Status : std::int16_t {
    kOk = 0,
    kOtherType = 2,        // the block is of another stream type
    kNoVersion = 3,        // no version item where the header has it
    kMarkTooHigh = 4,      // a user mark above 199
    kWrongTag = 5,         // the item at the cursor is not of the kind asked for
    kStringTooLong = 6,    // a text above 65535 bytes
    kWrongMark = 7,        // a wrong or missing mark
    kVersionTooLow = 8,    // the block's version is lower than expected
    kVersionTooHigh = 9,   // the block's version is higher than expected
    kPastEnd = 10,         // an item runs past the block's end, or the block is cut short
    kNotClosed = 11,       // the block to append is not a closed stream
    kClosed = 12,          // the stream is closed (or was received): nothing more is written
    kTooLarge = 13,        // the block would grow past kMaxLength
  };

  static constexpr std::uint8_t kLastUserMark = 199;
  static constexpr std::uint8_t kHeaderMark = 200;
  static constexpr std::uint8_t kEndMark = 201;
  // Blocks are parameter lists; a larger one is a fault, and the bound keeps lengths in 32 bits.
  static constexpr std::size_t kMaxLength = std::size_t{16} << 20;

  // A new block of `type` and `version`, open for writing.
  BESStream(std::uint8_t type, std::uint32_t version);
  // A received block: its first `length` bytes, as bytes 0-3 state it, and never more than
  // `block` holds. The cursor stands at 4; call Validate before reading.
  explicit BESStream(std::span<const std::uint8_t> block);

  // Writing; each answers kClosed once the stream is closed and kTooLarge at the length bound.
  Status WriteUserMark(std::uint8_t mark);
  Status WritePhraseMark(std::uint8_t phrase);
  Status WriteFlag(std::int32_t flag);
  Status WriteUnsigned(std::uint32_t value);
  Status WriteSigned(std::int32_t value);
  Status WriteString(std::string_view text);
  // Writes the end mark and the total length; the stream takes no more items.
  Status Close();
  // Copies the items of a closed stream (between its version and its end mark) to the cursor.
  Status Append(const BESStream& other);
  // The same for a closed block received from the other side.
  Status Append(std::span<const std::uint8_t> block);

  // Checks the header and reads the version: kOk with the cursor on the first item.
  Status Validate(std::uint8_t type, std::uint32_t version);
  // The byte at the cursor, whatever it is, and the cursor moves past it; at the block's end the
  // end mark, and the cursor stays.
  std::uint8_t ReadMark();
  Status ReadPhraseMark(std::uint8_t& phrase);
  Status ReadFlag(std::int32_t& flag);
  Status ReadUnsigned(std::uint32_t& value);
  // kWrongTag also for a magnitude that does not fit a signed 32-bit value.
  Status ReadSigned(std::int32_t& value);
  // The text up to its first zero byte, if it holds one.
  Status ReadString(std::string& text);

  // The total length from bytes 0-3 (0 until closed), never more than the bytes held.
  std::int32_t GetLength() const;
  // The block's bytes; null while the length is 0.
  const std::uint8_t* GetData() const;
  // Copies the bytes before the cursor (the whole block once closed) into `buffer`; answers how
  // many, or 0 and copies nothing when the buffer is too small.
  std::int32_t MakeCArray(std::span<std::uint8_t> buffer) const;

private:
  Status Put(std::span<const std::uint8_t> head, std::string_view tail = {});
  Status ReadNumber(const std::uint8_t (&tags)[3], std::size_t extra, std::uint32_t& magnitude,
                    std::size_t& size) const;
  bool Holds(std::size_t count) const { return cursor_ + count <= bytes_.size(); }
  std::uint32_t StatedLength() const;

  std::vector<std::uint8_t> bytes_;
  std::size_t cursor_ = 0;
  bool closed_ = false;
};
