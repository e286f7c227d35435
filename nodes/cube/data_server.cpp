/*
 * Turns the data server's raw answers into a string, read through growing buffers, and a bounded
 * view of a block's bytes.
 */
#include "nodes/cube/data_server.h"

#include <algorithm>
#include <vector>

#include "nodes/cube/bes_stream.h"

std::string DataServerExplanation(std::uint16_t connection) {
  std::vector<char> buffer;
  for (const std::uint16_t size : {512, 1024, 2048}) {
    buffer.assign(size, '\0');
    zvdsExplain(connection, buffer.data(), size);
    // A terminator in the last byte may mean a cut text, so it does not count as fitting.
    if (std::find(buffer.begin(), buffer.end() - 1, '\0') != buffer.end() - 1) break;
  }
  buffer.back() = '\0';
  return buffer.data();
}

std::span<const std::uint8_t> DataServerBlock(const std::uint8_t* block) {
  if (!block) return {};
  const std::size_t length = std::size_t{block[0]} << 24 | std::size_t{block[1]} << 16 |
                             std::size_t{block[2]} << 8 | block[3];
  return {block, std::min(length, BESStream::kMaxLength)};
}
