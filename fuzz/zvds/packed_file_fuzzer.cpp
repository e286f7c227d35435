// Fuzz target of the packed-file reader: any bytes either unpack to exactly the size their header
// claims, with its checksum, or give a status with an explanation; what unpacks packs again to
// bytes that unpack to the same.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "zvds/packed_file.h"
#include "zvds/zvds.h"

namespace {

constexpr std::size_t kMaxPlain = std::size_t{1} << 24;

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view packed(reinterpret_cast<const char*>(data), size);
  std::string plain;
  std::string explanation;
  const std::uint16_t status = zvds::UnpackBytes(packed, kMaxPlain, plain, explanation);
  if (status != ZVDS_OK) {
    Check(!explanation.empty() && plain.empty());
    return 0;
  }
  Check(zvds::IsPacked(packed) && plain.size() <= kMaxPlain);
  std::string again;
  Check(zvds::UnpackBytes(zvds::PackBytes(plain), kMaxPlain, again, explanation) == ZVDS_OK);
  Check(again == plain);
  return 0;
}
