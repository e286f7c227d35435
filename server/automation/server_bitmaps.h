// The server program's bitmap resources, as the platform stores them: a 40-byte bitmap header,
// the colour table and the pixel rows, bottom row first.
#pragma once

#include <cstdint>
#include <span>

// The About box's picture: 24 bits a pixel, magenta where the box's background is to show.
inline constexpr std::int32_t IDB_ABOUT = 1191;

// The bytes of the bitmap resource; empty when the program has none of that id.
std::span<const std::uint8_t> FindBitmapResource(std::int32_t id);
