// A static control that shows a bitmap of the program's resources with one key colour
// transparent, so that the window's background shows through where the bitmap has it.
#pragma once

#include <cstdint>
#include <vector>

#include "ui/wnd.h"

// The resource's bytes copied whole (header, colour table, pixels) into `image`, and its colour
// table, when it has one, into `palette` (0xRRGGBB entries). False for a resource that is missing
// or does not start with a 40-byte header, or whose tables run past its end.
bool LoadDIBWithPalette(std::int32_t resource_id, std::vector<std::uint8_t>& image,
                        std::vector<std::uint32_t>& palette);

class CTransparentBitmap : public ui::CWnd {
public:
  static constexpr std::uint32_t kKeyColour = 0xFF00FF;  // magenta

  // Raises the platform's exception when the bitmap does not load.
  explicit CTransparentBitmap(std::int32_t resource_id);

  std::int32_t Width() const;
  std::int32_t Height() const;
  // The picture as drawn over `background`, top row first, 0xRRGGBB a pixel: every pixel of the
  // key colour shows the background. The mask is taken from the pixels' own colours, so an image
  // without a colour table (24 bits a pixel) is masked as one with a table is.
  std::vector<std::uint32_t> Render(std::uint32_t background) const;

private:
  // The colour of the pixel at (column, row), rows counted from the bottom as stored.
  std::uint32_t PixelColour(std::int32_t column, std::int32_t stored_row) const;

  std::int32_t m_nResourceId;
  std::vector<std::uint8_t> m_image;
  std::vector<std::uint32_t> m_palette;
};
