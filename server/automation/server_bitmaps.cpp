/*
 * Draws the About box's picture in memory, header and pixels, instead of loading it.
 * FindBitmapResource builds it on the first request for IDB_ABOUT and then returns a view of the
 * same static vector, so the view stays valid after the call.
 */
#include "server/automation/server_bitmaps.h"

#include <cstdlib>
#include <vector>

namespace {

constexpr std::int32_t kSide = 32;
constexpr std::uint32_t kHeaderSize = 40;

void PutLE(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value, int width) {
  for (int i = 0; i < width; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// A blue diamond with a white bar across it, on magenta. Rows of 32 pixels of 3 bytes need no
// padding to 4 bytes.
std::vector<std::uint8_t> MakeAboutBitmap() {
  const std::uint32_t image_size = kSide * kSide * 3;
  std::vector<std::uint8_t> bytes(kHeaderSize + image_size);
  // Header fields not set here keep the vector's zeros, among them the compression field, where
  // zero means plain pixels.
  PutLE(bytes, 0, kHeaderSize, 4);
  PutLE(bytes, 4, kSide, 4);
  PutLE(bytes, 8, kSide, 4);
  PutLE(bytes, 12, 1, 2);   // planes
  PutLE(bytes, 14, 24, 2);  // bits a pixel
  PutLE(bytes, 20, image_size, 4);
  for (std::int32_t row = 0; row < kSide; ++row) {
    for (std::int32_t column = 0; column < kSide; ++column) {
      // Doubled coordinates put the centre between pixels 15 and 16 without fractions. In row 15,
      // column 0 gives 1 + 31 = 32 and stays outside, column 1 gives 1 + 29 = 30 and lies inside.
      const int distance = std::abs(2 * row - (kSide - 1)) + std::abs(2 * column - (kSide - 1));
      std::uint32_t colour = 0xFF00FF;
      // The bar covers rows 14 to 17, where the doubled distance from the centre is 3, 1, 1 and 3.
      if (distance < kSide) colour = std::abs(2 * row - (kSide - 1)) < 4 ? 0xFFFFFF : 0x1F4FA0;
      const std::size_t at = kHeaderSize + (static_cast<std::size_t>(row) * kSide + column) * 3;
      bytes[at] = static_cast<std::uint8_t>(colour);            // blue
      bytes[at + 1] = static_cast<std::uint8_t>(colour >> 8);   // green
      bytes[at + 2] = static_cast<std::uint8_t>(colour >> 16);  // red
    }
  }
  return bytes;
}

}  // namespace

std::span<const std::uint8_t> FindBitmapResource(std::int32_t id) {
  if (id != IDB_ABOUT) return {};
  static const std::vector<std::uint8_t> about = MakeAboutBitmap();
  return about;
}
