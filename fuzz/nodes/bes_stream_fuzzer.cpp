// Reads arbitrary bytes as a parameter block received from the data server: nothing may read
// outside the block, and a block that appends cleanly must read back the same items from the
// copy as from the original.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "nodes/cube/bes_stream.h"

namespace {

// Each item as text, until the end mark or the first refusal.
std::vector<std::string> ReadItems(BESStream& stream, std::size_t limit) {
  std::vector<std::string> items;
  for (std::size_t i = 0; i <= limit; ++i) {
    std::int32_t flag = 0;
    std::uint8_t phrase = 0;
    std::uint32_t number = 0;
    std::int32_t value = 0;
    std::string text;
    if (stream.ReadFlag(flag) == BESStream::kOk) {
      items.push_back("flag " + std::to_string(flag));
    } else if (stream.ReadPhraseMark(phrase) == BESStream::kOk) {
      items.push_back("phrase " + std::to_string(phrase));
    } else if (stream.ReadUnsigned(number) == BESStream::kOk) {
      items.push_back("unsigned " + std::to_string(number));
    } else if (stream.ReadSigned(value) == BESStream::kOk) {
      items.push_back("signed " + std::to_string(value));
    } else if (stream.ReadString(text) == BESStream::kOk) {
      items.push_back("text " + text);
    } else {
      const std::uint8_t mark = stream.ReadMark();
      if (mark == BESStream::kEndMark) break;
      items.push_back("mark " + std::to_string(mark));
    }
  }
  return items;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> block(data, size);
  BESStream received(block);
  const std::uint8_t type = size > 5 ? data[5] : 0;
  const BESStream::Status status = received.Validate(type, 1);
  if (status != BESStream::kOk && status != BESStream::kVersionTooLow &&
      status != BESStream::kVersionTooHigh) {
    return 0;
  }
  const std::vector<std::string> original = ReadItems(received, size);

  BESStream copy(type, 1);
  if (copy.Append(block) != BESStream::kOk || copy.Close() != BESStream::kOk) return 0;
  BESStream reread(std::span(copy.GetData(), static_cast<std::size_t>(copy.GetLength())));
  if (reread.Validate(type, 1) != BESStream::kOk) std::abort();
  if (ReadItems(reread, size) != original) std::abort();
  return 0;
}
