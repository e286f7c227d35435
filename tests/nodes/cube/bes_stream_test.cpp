/*
 * Checks the byte blocks that a BESStream builds and reads. A block is a four-byte length with the
 * high byte first, a header mark, a type byte, a version item, the items and an end mark. A stream
 * accepts items until Close, which completes the block; a stream made from received bytes can only
 * be read, and Validate must come first to check the header and bring the cursor to the first
 * item. The tests compare exact bytes, read items back, damage or shorten blocks at known offsets,
 * and append one stream's items to another.
 */
#include "nodes/cube/bes_stream.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;
using Bytes = std::vector<std::uint8_t>;

// GetData is null until the stream is closed, which gives an empty vector here. The bytes are
// copied, so the result outlives the stream.
Bytes BlockOf(const BESStream& stream) {
  const std::uint8_t* data = stream.GetData();
  return data ? Bytes(data, data + stream.GetLength()) : Bytes{};
}

// The bytes of a closed stream of type 1, version 2 after `write` wrote its items.
Bytes Written(const std::function<void(BESStream&)>& write) {
  // Version 2 fits in one byte, so the header is 8 bytes long and the first item starts at index
  // 8. Tests that patch single bytes rely on this.
  BESStream stream(1, 2);
  write(stream);
  EXPECT_EQ(stream.Close(), BESStream::kOk);
  return BlockOf(stream);
}

// Just the items of such a block.
Bytes Items(const std::function<void(BESStream&)>& write) {
  const Bytes block = Written(write);
  // Cuts off the 8 header bytes (4 length, mark, type, 2 version) and the end mark.
  return Bytes(block.begin() + 8, block.end() - 1);
}

TEST(BESStreamWrite, EmptyBlockIsNineBytes) {
  BESStream stream(1, 2);
  EXPECT_EQ(stream.GetLength(), 0);
  EXPECT_EQ(stream.GetData(), nullptr);
  ASSERT_EQ(stream.Close(), BESStream::kOk);
  // 4 bytes of length, the mark, the type, 2 bytes of version and the end mark make 9, and the
  // stated length counts itself.
  EXPECT_THAT(BlockOf(stream), ElementsAre(0x00, 0x00, 0x00, 0x09, 0xC8, 0x01, 0xD2, 0x02, 0xC9));
  EXPECT_EQ(stream.GetLength(), 9);
}

TEST(BESStreamWrite, NumbersTakeTheSmallestTag) {
  struct Case {
    std::function<void(BESStream&)> write;
    Bytes item;
  };
  // Unsigned values take 1, 2 or 4 bytes, high byte first: 255 still fits one, 256 becomes 01 00.
  // Signed values store the magnitude and then a sign byte, 1 for negative, so -70000 is 00 01 11
  // 70 01. INT32_MIN is the hard case, as its magnitude 2^31 does not fit a signed 32-bit value. A
  // flag is reduced to 0 or 1, and a user mark is a bare byte without a tag.
  const Case cases[] = {
      {[](BESStream& s) { s.WriteUnsigned(0); }, {0xD2, 0x00}},
      {[](BESStream& s) { s.WriteUnsigned(255); }, {0xD2, 0xFF}},
      {[](BESStream& s) { s.WriteUnsigned(256); }, {0xD4, 0x01, 0x00}},
      {[](BESStream& s) { s.WriteUnsigned(65535); }, {0xD4, 0xFF, 0xFF}},
      {[](BESStream& s) { s.WriteUnsigned(65536); }, {0xD5, 0x00, 0x01, 0x00, 0x00}},
      {[](BESStream& s) { s.WriteUnsigned(0xFFFFFFFF); }, {0xD5, 0xFF, 0xFF, 0xFF, 0xFF}},
      {[](BESStream& s) { s.WriteSigned(-1); }, {0xD8, 0x01, 0x01}},
      {[](BESStream& s) { s.WriteSigned(0); }, {0xD8, 0x00, 0x00}},
      {[](BESStream& s) { s.WriteSigned(300); }, {0xD9, 0x01, 0x2C, 0x00}},
      {[](BESStream& s) { s.WriteSigned(-70000); }, {0xDA, 0x00, 0x01, 0x11, 0x70, 0x01}},
      {[](BESStream& s) { s.WriteSigned(INT32_MIN); }, {0xDA, 0x80, 0x00, 0x00, 0x00, 0x01}},
      {[](BESStream& s) { s.WriteFlag(7); }, {0xCA, 0x01}},
      {[](BESStream& s) { s.WriteFlag(0); }, {0xCA, 0x00}},
      {[](BESStream& s) { s.WritePhraseMark(9); }, {0xE0, 0x09}},
      {[](BESStream& s) { s.WriteUserMark(199); }, {0xC7}},
      {[](BESStream& s) { s.WriteString(""); }, {0xCC, 0x00}},
      {[](BESStream& s) { s.WriteString("Ab\xE9"); }, {0xCC, 0x03, 'A', 'b', 0xE9}},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(Items(cases[i].write), cases[i].item) << "case " << i;
  }
}

TEST(BESStreamWrite, VersionIsAnUnsignedItem) {
  BESStream stream(9, 70000);
  stream.Close();
  // Version 70000 needs a five-byte item, so the block has 4 + 1 + 1 + 5 + 1 = 12 bytes and the
  // header is no longer 8 long.
  EXPECT_THAT(BlockOf(stream),
              ElementsAre(0, 0, 0, 12, 0xC8, 9, 0xD5, 0x00, 0x01, 0x11, 0x70, 0xC9));
}

TEST(BESStreamWrite, StringLengthChoosesTheTag) {
  const Bytes short_item = Items([](BESStream& s) { s.WriteString(std::string(255, 'x')); });
  // The tag and a one-byte length add 2 to the text. From 256 characters on the length takes two
  // bytes, so 256 gives 259 and 65535 gives 65538.
  ASSERT_EQ(short_item.size(), 257u);
  EXPECT_THAT(Bytes(short_item.begin(), short_item.begin() + 2), ElementsAre(0xCC, 0xFF));

  const Bytes long_item = Items([](BESStream& s) { s.WriteString(std::string(256, 'x')); });
  ASSERT_EQ(long_item.size(), 259u);
  EXPECT_THAT(Bytes(long_item.begin(), long_item.begin() + 3), ElementsAre(0xCD, 0x01, 0x00));

  const Bytes longest = Items([](BESStream& s) { s.WriteString(std::string(65535, 'x')); });
  EXPECT_EQ(longest.size(), 65538u);

  BESStream stream(1, 2);
  // 65536 does not fit the two-byte length. The block closed afterwards is still the empty 9
  // bytes, so no part of the text was written.
  EXPECT_EQ(stream.WriteString(std::string(65536, 'x')), BESStream::kStringTooLong);
  stream.Close();
  EXPECT_EQ(stream.GetLength(), 9);
}

TEST(BESStreamWrite, RefusalsWriteNothing) {
  BESStream stream(1, 2);
  // 199 is the highest user mark; 200 is 0xC8, the byte of the header mark, and could not be told
  // from it.
  EXPECT_EQ(stream.WriteUserMark(200), BESStream::kMarkTooHigh);
  EXPECT_EQ(stream.WriteUserMark(255), BESStream::kMarkTooHigh);
  ASSERT_EQ(stream.Close(), BESStream::kOk);
  // Kept to show that the late writes and the second Close leave the finished block as it was.
  const Bytes closed = BlockOf(stream);
  EXPECT_EQ(closed.size(), 9u);

  EXPECT_EQ(stream.WriteUserMark(1), BESStream::kClosed);
  EXPECT_EQ(stream.WriteString("late"), BESStream::kClosed);
  EXPECT_EQ(stream.WriteUnsigned(1), BESStream::kClosed);
  EXPECT_EQ(stream.Close(), BESStream::kClosed);
  EXPECT_EQ(BlockOf(stream), closed);

  // A stream made from received bytes counts as closed from the start.
  BESStream received(closed);
  EXPECT_EQ(received.WriteFlag(1), BESStream::kClosed);
}

TEST(BESStreamWrite, BlocksStopAtTheLengthBound) {
  BESStream stream(1, 2);
  const std::string text(65535, 'x');
  BESStream::Status status = BESStream::kOk;
  int written = 0;
  while ((status = stream.WriteString(text)) == BESStream::kOk) ++written;
  EXPECT_EQ(status, BESStream::kTooLarge);
  // Each string takes 65538 bytes, so 255 of them take 16,712,190; one more would bring them to
  // 16,777,728 and is refused.
  EXPECT_EQ(written, 255);
  // Closing must still work after the refusal, with the end mark inside the bound too.
  ASSERT_EQ(stream.Close(), BESStream::kOk);
  EXPECT_LE(static_cast<std::size_t>(stream.GetLength()), BESStream::kMaxLength);
}

TEST(BESStreamWrite, MakeCArrayCopiesTheClosedBlock) {
  BESStream stream(4, 1);
  stream.WriteUserMark(1);
  stream.WriteString("Parent.mdc");
  stream.Close();
  // The filler makes untouched bytes visible: a buffer that is too small gets 0 back and must
  // still hold nothing but filler.
  std::vector<std::uint8_t> buffer(64, 0xEE);
  ASSERT_EQ(stream.MakeCArray(buffer), stream.GetLength());
  EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + stream.GetLength()), BlockOf(stream));
  std::vector<std::uint8_t> small(5, 0xEE);
  EXPECT_EQ(stream.MakeCArray(small), 0);
  EXPECT_THAT(small, ::testing::Each(0xEE));
}

// The permission block of a remote cube, as the data server writes it.
Bytes PermissionBlock(std::uint32_t permitted) {
  // Comes to 24 bytes, with the version's tag at index 6 and the low byte of the length at index
  // 3; the tests below change those places.
  BESStream stream(2, 1);
  stream.WriteUserMark(1);
  stream.WriteString("SaveasMDC");
  stream.WriteUserMark(2);
  stream.WriteUnsigned(permitted);
  stream.Close();
  return BlockOf(stream);
}

TEST(BESStreamRead, EveryItemReadsBackAsWritten) {
  BESStream written(6, 1);
  written.WriteUserMark(0);
  written.WriteString("Z\xFC" "rich");
  written.WriteString(std::string(300, 'q'));
  written.WriteFlag(1);
  written.WritePhraseMark(3);
  written.WriteUnsigned(65536);
  written.WriteSigned(INT32_MIN);
  written.WriteSigned(INT32_MAX);
  written.WriteSigned(-255);
  written.Close();

  BESStream stream(BlockOf(written));
  // Leaves the cursor on the first item; the reads must then follow in the order of the writes.
  ASSERT_EQ(stream.Validate(6, 1), BESStream::kOk);
  EXPECT_EQ(stream.ReadMark(), 0);
  std::string text;
  ASSERT_EQ(stream.ReadString(text), BESStream::kOk);
  EXPECT_EQ(text, "Z\xFC" "rich");
  ASSERT_EQ(stream.ReadString(text), BESStream::kOk);
  EXPECT_EQ(text, std::string(300, 'q'));
  std::int32_t flag = 0;
  ASSERT_EQ(stream.ReadFlag(flag), BESStream::kOk);
  EXPECT_EQ(flag, 1);
  std::uint8_t phrase = 0;
  ASSERT_EQ(stream.ReadPhraseMark(phrase), BESStream::kOk);
  EXPECT_EQ(phrase, 3);
  std::uint32_t unsigned_value = 0;
  ASSERT_EQ(stream.ReadUnsigned(unsigned_value), BESStream::kOk);
  EXPECT_EQ(unsigned_value, 65536u);
  std::int32_t value = 0;
  // Both ends of the range, then a negative value whose magnitude just fills one byte.
  for (const std::int32_t expected : {INT32_MIN, INT32_MAX, -255}) {
    ASSERT_EQ(stream.ReadSigned(value), BESStream::kOk);
    EXPECT_EQ(value, expected);
  }
  EXPECT_EQ(stream.ReadMark(), BESStream::kEndMark);
  EXPECT_EQ(stream.ReadMark(), BESStream::kEndMark);  // the end stays the end
}

TEST(BESStreamRead, ValidateChecksMarkTypeAndVersion) {
  struct Case {
    std::uint8_t type;
    std::uint32_t version;
    BESStream::Status status;
  };
  const auto block_of = [](std::uint8_t type, std::uint32_t version) {
    BESStream stream(type, version);
    stream.Close();
    return BlockOf(stream);
  };
  // The reader asks for type 1 and version 2; a lower and a higher version are told apart.
  const Case cases[] = {{1, 2, BESStream::kOk},
                        {1, 1, BESStream::kVersionTooLow},
                        {1, 3, BESStream::kVersionTooHigh},
                        {2, 2, BESStream::kOtherType}};
  for (const Case& c : cases) {
    BESStream stream(block_of(c.type, c.version));
    EXPECT_EQ(stream.Validate(1, 2), c.status) << int{c.type} << " " << c.version;
  }

  Bytes block = block_of(1, 2);
  // Index 4 holds the header mark and index 6 the version's tag. 0xD8 is the tag of a signed
  // number, which is not accepted as a version.
  block[4] = 0xC7;
  EXPECT_EQ(BESStream(block).Validate(1, 2), BESStream::kWrongMark);
  block = block_of(1, 2);
  block[6] = 0xD8;
  EXPECT_EQ(BESStream(block).Validate(1, 2), BESStream::kNoVersion);
}

TEST(BESStreamRead, ReadersRefuseOtherItemsAndKeepTheCursor) {
  BESStream stream(Written([](BESStream& s) {
    s.WriteUserMark(5);
    s.WriteUnsigned(1);
  }));
  ASSERT_EQ(stream.Validate(1, 2), BESStream::kOk);
  std::string text = "kept";
  std::uint32_t number = 0;
  std::int32_t value = 0;
  std::uint8_t phrase = 0;
  // The cursor stands on the user mark 5, which none of these readers accepts. The text stays as
  // it was, and ReadMark still finds the 5, so no refusal moved the cursor.
  EXPECT_EQ(stream.ReadString(text), BESStream::kWrongTag);
  EXPECT_EQ(stream.ReadUnsigned(number), BESStream::kWrongTag);
  EXPECT_EQ(stream.ReadSigned(value), BESStream::kWrongTag);
  EXPECT_EQ(stream.ReadFlag(value), BESStream::kWrongMark);
  EXPECT_EQ(stream.ReadPhraseMark(phrase), BESStream::kWrongMark);
  EXPECT_EQ(text, "kept");
  EXPECT_EQ(stream.ReadMark(), 5);
  EXPECT_EQ(stream.ReadSigned(value), BESStream::kWrongTag);
  ASSERT_EQ(stream.ReadUnsigned(number), BESStream::kOk);
  EXPECT_EQ(number, 1u);
}

TEST(BESStreamRead, TextEndsAtAZeroByte) {
  Bytes block = Written([](BESStream& s) { s.WriteString("abxcd"); });
  // The item starts at index 8 with its tag and length, so a is at 10, b at 11 and x at 12. The
  // cursor still passes all five stored bytes: the next read meets the end mark, not the c.
  block[12] = 0;  // the text's third byte
  BESStream stream(block);
  ASSERT_EQ(stream.Validate(1, 2), BESStream::kOk);
  std::string text;
  ASSERT_EQ(stream.ReadString(text), BESStream::kOk);
  EXPECT_EQ(text, "ab");
  EXPECT_EQ(stream.ReadMark(), BESStream::kEndMark);
}

TEST(BESStreamRead, SignedMagnitudeBeyondThirtyTwoBitsIsRefused) {
  Bytes block = Written([](BESStream& s) { s.WriteSigned(INT32_MIN); });
  // The tag is at index 8, the magnitude at 9 to 12 and the sign at 13. Positive 2^31 is one more
  // than INT32_MAX, so it is refused and the output keeps its 7.
  block[13] = 0;  // the same magnitude, 2^31, positive
  BESStream stream(block);
  ASSERT_EQ(stream.Validate(1, 2), BESStream::kOk);
  std::int32_t value = 7;
  EXPECT_EQ(stream.ReadSigned(value), BESStream::kWrongTag);
  EXPECT_EQ(value, 7);
}

// A block whose stated length cuts an item short: every reader stops at the stated end, whatever
// lies in the bytes after it.
TEST(BESStreamRead, ItemsCutByTheBlockEndAreRefused) {
  struct Case {
    std::function<void(BESStream&)> write;
    std::function<BESStream::Status(BESStream&)> read;
  };
  std::string text;
  std::uint32_t number = 0;
  std::int32_t value = 0;
  std::uint8_t phrase = 0;
  const Case cases[] = {
      {[](BESStream& s) { s.WriteString(std::string(300, 'x')); },
       [&](BESStream& s) { return s.ReadString(text); }},
      {[](BESStream& s) { s.WriteString("abc"); },
       [&](BESStream& s) { return s.ReadString(text); }},
      {[](BESStream& s) { s.WriteUnsigned(70000); },
       [&](BESStream& s) { return s.ReadUnsigned(number); }},
      {[](BESStream& s) { s.WriteSigned(-70000); },
       [&](BESStream& s) { return s.ReadSigned(value); }},
      {[](BESStream& s) { s.WriteFlag(1); }, [&](BESStream& s) { return s.ReadFlag(value); }},
      {[](BESStream& s) { s.WritePhraseMark(4); },
       [&](BESStream& s) { return s.ReadPhraseMark(phrase); }},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Bytes whole = Written(cases[i].write);
    const std::size_t item_end = whole.size() - 1;
    // Tries each stated end from 8, where no byte of the item is left, to one byte short of the
    // whole item.
    for (std::size_t cut = 8; cut < item_end; ++cut) {
      Bytes block(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
      // Two bytes of length are enough, as the longest block here is little over 300 bytes; the
      // upper two are already 0.
      block[2] = static_cast<std::uint8_t>(cut >> 8);
      block[3] = static_cast<std::uint8_t>(cut);
      block.resize(whole.size() + 16, 0xFF);  // bytes after the stated end must not be read
      BESStream stream(block);
      ASSERT_EQ(stream.Validate(1, 2), BESStream::kOk);
      EXPECT_EQ(cases[i].read(stream), BESStream::kPastEnd) << "case " << i << " cut " << cut;
      // The refused read left the cursor at the item's start, so its first byte comes back as a
      // mark. With the cut at 8 there is no such byte and the end is reported.
      EXPECT_EQ(stream.ReadMark(), cut > 8 ? whole[8] : BESStream::kEndMark);
    }
  }
}

TEST(BESStreamRead, BlocksShorterThanTheirStatedLengthAreRefused) {
  const Bytes whole = PermissionBlock(1);
  // Tries each shorter prefix, the empty one included, so the length itself is missing or
  // incomplete in the first four.
  for (std::size_t given = 0; given < whole.size(); ++given) {
    BESStream stream{std::span(whole).first(given)};
    EXPECT_EQ(stream.Validate(2, 1), BESStream::kPastEnd) << given;
    EXPECT_LE(stream.GetLength(), static_cast<std::int32_t>(given));
  }
  Bytes stated_short = whole;
  // Here the bytes are all present but the stated end falls inside the header.
  stated_short[3] = 5;
  EXPECT_EQ(BESStream(stated_short).Validate(2, 1), BESStream::kPastEnd);
}

TEST(BESStreamAppend, AppendsTheItemsOfAClosedStream) {
  // Version 300 takes a three-byte item, so the copying has to skip a header that is longer than
  // the usual 8 bytes.
  BESStream inner(7, 300);
  inner.WriteUserMark(3);
  inner.WriteString("abc");
  inner.Close();

  BESStream outer(9, 1);
  outer.WriteUserMark(1);
  ASSERT_EQ(outer.Append(inner), BESStream::kOk);
  outer.WriteFlag(1);
  outer.Close();
  // The inner header and end mark are dropped and only its six item bytes are copied: 8 header
  // bytes, the mark, those 6, the flag's 2 and the end mark make 18.
  EXPECT_THAT(BlockOf(outer), ElementsAre(0, 0, 0, 18, 0xC8, 9, 0xD2, 1, 1, 3, 0xCC, 3, 'a', 'b',
                                          'c', 0xCA, 1, 0xC9));
}

TEST(BESStreamAppend, RefusesAStreamThatIsNotClosed) {
  BESStream open(7, 1);
  open.WriteUserMark(3);
  BESStream outer(9, 1);
  outer.WriteUserMark(1);
  EXPECT_EQ(outer.Append(open), BESStream::kNotClosed);

  BESStream received(PermissionBlock(1));  // closed, but its cursor is not at its end
  EXPECT_EQ(outer.Append(received), BESStream::kNotClosed);
  outer.Close();
  // Both refusals added nothing: the block holds only its own mark, 10 bytes in all.
  EXPECT_THAT(BlockOf(outer), ElementsAre(0, 0, 0, 10, 0xC8, 9, 0xD2, 1, 1, 0xC9));
}

// Blocks from the data server start their items after the version item, whatever its width.
TEST(BESStreamAppend, ByteBlocksAreCopiedFromAfterTheirVersion) {
  // These versions take items of 2, 3 and 5 bytes, so the start of the copied items differs each
  // time.
  for (const std::uint32_t version : {1u, 300u, 70000u}) {
    BESStream types(12, version);
    types.WriteString("*.mdc");
    types.WriteUserMark(4);
    types.Close();

    BESStream request(9, 1);
    request.WriteUserMark(2);
    ASSERT_EQ(request.Append(BlockOf(types)), BESStream::kOk) << version;
    request.Close();

    BESStream read(BlockOf(request));
    ASSERT_EQ(read.Validate(9, 1), BESStream::kOk);
    EXPECT_EQ(read.ReadMark(), 2);
    std::string text;
    ASSERT_EQ(read.ReadString(text), BESStream::kOk) << version;
    EXPECT_EQ(text, "*.mdc");
    EXPECT_EQ(read.ReadMark(), 4);
    EXPECT_EQ(read.ReadMark(), BESStream::kEndMark);
  }
}

TEST(BESStreamAppend, RefusesByteBlocksThatAreNotClosedStreams) {
  const Bytes good = PermissionBlock(1);
  std::vector<Bytes> bad;
  // None of these is a tag that an unsigned number is written with, so the version cannot be read
  // and the start of the items is unknown.
  for (const std::uint8_t version_tag : {0xD3, 0xD6, 0xD7, 0xC8, 0x00}) {
    bad.push_back(good);
    bad.back()[6] = version_tag;
  }
  bad.push_back(good);
  bad.back()[4] = 0xC9;  // no header mark
  bad.push_back(good);
  bad.back().back() = 0x01;  // no end mark
  bad.push_back(good);
  bad.back()[3] += 1;  // stated longer than the block
  bad.push_back(Bytes(good.begin(), good.begin() + 8));
  bad.push_back({0, 0, 0, 8, 0xC8, 2, 0xD2, 0xC9});  // the version's byte is the end mark

  for (std::size_t i = 0; i < bad.size(); ++i) {
    BESStream stream(9, 1);
    stream.WriteUserMark(2);
    EXPECT_EQ(stream.Append(bad[i]), BESStream::kNotClosed) << "case " << i;
    stream.Close();
    // The empty block's 9 bytes and the mark written before; a refused block must not leave a part
    // of itself behind.
    EXPECT_EQ(stream.GetLength(), 10) << "case " << i;
  }
}

}  // namespace
