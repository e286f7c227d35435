// Parameter blocks the data server hands to its callers: the tagged byte stream they read with
// their own stream class (big-endian length, header mark 200, type, version item, items, end
// mark 201). Only the items the data server writes and reads are here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zvds {

class ParamBlockWriter {
public:
  ParamBlockWriter(std::uint8_t type, std::uint32_t version);

  void UserMark(std::uint8_t mark);  // 0-199
  void Flag(bool flag);
  void Unsigned(std::uint32_t value);
  void String(std::string_view text);  // at most 65535 bytes
  // Appends the end mark and writes the total length; answers the block.
  std::vector<std::uint8_t> Close();

private:
  std::vector<std::uint8_t> bytes_;
};

// Reads a block a caller hands in, never past its stated length.
class ParamBlockReader {
public:
  // The longest block read.
  static constexpr std::size_t kMaxBytes = std::size_t{1} << 20;

  // Checks the frame (length, header mark, type, version, end mark) and stands on the first
  // item; false with the reason.
  bool Open(const std::uint8_t* block, std::uint8_t type, std::uint32_t version,
            std::string& explanation);

  bool AtEnd() const { return pos_ + 1 >= length_; }
  // Each answers false, the cursor unchanged, when the next item is not of its kind.
  bool ReadMark(std::uint8_t& mark);
  bool ReadFlag(bool& flag);
  bool ReadUnsigned(std::uint32_t& value);
  bool ReadString(std::string& text);

private:
  const std::uint8_t* bytes_ = nullptr;
  std::size_t length_ = 0;
  std::size_t pos_ = 0;
};

}  // namespace zvds
