/*
 * Turns a bitmap resource with a 40-byte header into rows of 0xRRGGBB pixels, with the key colour
 * replaced by a background. LoadDIBWithPalette checks the header, the colour count and the
 * resource's length before it copies anything. The constructor throws when that fails, so in a
 * constructed object the header, table and rows lie inside `m_image`, and the other methods parse
 * it again without bounds checks.
 */
#include "server/automation/transparent_bitmap.h"

#include <cstdlib>

#include "server/automation/server_bitmaps.h"
#include "win/exception.h"

namespace {

constexpr std::uint32_t kHeaderSize = 40;

struct DibHeader {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::uint16_t bit_count = 0;
  std::uint32_t image_size = 0;
  std::uint32_t colours_used = 0;
};

// Builds the value from the last byte down, so 28 00 00 00 gives 40. It checks no bounds, and
// `width` may be at most 4 for the value to fit.
std::uint32_t ReadLE(std::span<const std::uint8_t> bytes, std::size_t at, int width) {
  std::uint32_t value = 0;
  for (int i = width - 1; i >= 0; --i) value = value << 8 | bytes[at + i];
  return value;
}

DibHeader ReadHeader(std::span<const std::uint8_t> bytes) {
  return {static_cast<std::int32_t>(ReadLE(bytes, 4, 4)),
          static_cast<std::int32_t>(ReadLE(bytes, 8, 4)),
          static_cast<std::uint16_t>(ReadLE(bytes, 14, 2)), ReadLE(bytes, 20, 4),
          ReadLE(bytes, 32, 4)};
}

// The header's count of used colours, or all a depth of 8 bits or less can index; none above.
std::uint32_t ColourCount(const DibHeader& header) {
  if (header.colours_used != 0) return header.colours_used;
  return header.bit_count <= 8 ? 1u << header.bit_count : 0;
}

// Bytes of a stored row: whole 32-bit words.
std::size_t RowBytes(const DibHeader& header) {
  // Five pixels of 24 bits are 120 bits: (120 + 31) / 32 = 4 words, so 16 bytes, the last one
  // padding.
  return (static_cast<std::size_t>(header.width) * header.bit_count + 31) / 32 * 4;
}

// A height must be positive because PixelColour and Render take row 0 as the bottom one.
bool Supported(const DibHeader& header) {
  const auto bits = header.bit_count;
  return header.width > 0 && header.height > 0 && header.width <= 4096 && header.height <= 4096 &&
         (bits == 1 || bits == 4 || bits == 8 || bits == 24);
}

}  // namespace

bool LoadDIBWithPalette(std::int32_t resource_id, std::vector<std::uint8_t>& image,
                        std::vector<std::uint32_t>& palette) {
  const std::span<const std::uint8_t> resource = FindBitmapResource(resource_id);
  if (resource.size() < kHeaderSize || ReadLE(resource, 0, 4) != kHeaderSize) return false;
  const DibHeader header = ReadHeader(resource);
  if (!Supported(header)) return false;
  const std::size_t colours = ColourCount(header);
  const std::size_t pixels = RowBytes(header) * static_cast<std::size_t>(header.height);
  const std::size_t size = kHeaderSize + colours * 4 + pixels;
  // A header's image size of 0 passes; one larger than the rows does not. The outputs are still
  // untouched here, so a refusal leaves the caller's vectors as they were.
  if (colours > 256 || header.image_size > pixels || resource.size() < size) return false;
  image.assign(resource.begin(), resource.begin() + static_cast<std::ptrdiff_t>(size));
  palette.clear();
  for (std::size_t entry = 0; entry < colours; ++entry)
    palette.push_back(ReadLE(resource, kHeaderSize + entry * 4, 3));  // blue, green, red
  return true;
}

CTransparentBitmap::CTransparentBitmap(std::int32_t resource_id) : m_nResourceId(resource_id) {
  if (!LoadDIBWithPalette(m_nResourceId, m_image, m_palette))
    throw win::PlatformException("the bitmap resource " + std::to_string(resource_id) +
                                 " could not be loaded");
}

std::int32_t CTransparentBitmap::Width() const { return ReadHeader(m_image).width; }

std::int32_t CTransparentBitmap::Height() const { return ReadHeader(m_image).height; }

std::uint32_t CTransparentBitmap::PixelColour(std::int32_t column, std::int32_t stored_row) const {
  const DibHeader header = ReadHeader(m_image);
  const std::size_t row = kHeaderSize + m_palette.size() * 4 + RowBytes(header) * stored_row;
  if (header.bit_count == 24) return ReadLE(m_image, row + static_cast<std::size_t>(column) * 3, 3);
  const std::size_t bit = static_cast<std::size_t>(column) * header.bit_count;
  const std::uint8_t byte = m_image[row + bit / 8];
  // The leftmost pixel has the highest bits. At 4 bits a pixel, column 3 starts at bit 12: byte 1,
  // shift 8 - 4 - 4 = 0, the low half.
  const unsigned shift = 8 - header.bit_count - bit % 8;
  const std::size_t index = (byte >> shift) & ((1u << header.bit_count) - 1);
  // A table may be shorter than the depth allows; an index past its end gives black.
  return index < m_palette.size() ? m_palette[index] : 0;
}

std::vector<std::uint32_t> CTransparentBitmap::Render(std::uint32_t background) const {
  const std::int32_t width = Width(), height = Height();
  std::vector<std::uint32_t> shown;
  shown.reserve(static_cast<std::size_t>(width) * height);
  for (std::int32_t row = height - 1; row >= 0; --row) {
    for (std::int32_t column = 0; column < width; ++column) {
      const std::uint32_t colour = PixelColour(column, row);
      shown.push_back(colour == kKeyColour ? background : colour);
    }
  }
  return shown;
}
