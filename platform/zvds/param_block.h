// Parameter blocks the data server hands to its callers: the tagged byte stream they read with
// their own stream class (big-endian length, header mark 200, type, version item, items, end
// mark 201). Only the items the data server writes are here.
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
  void Unsigned(std::uint32_t value);
  void String(std::string_view text);  // at most 65535 bytes
  // Appends the end mark and writes the total length; answers the block.
  std::vector<std::uint8_t> Close();

private:
  std::vector<std::uint8_t> bytes_;
};

}  // namespace zvds
