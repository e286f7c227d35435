// The CRC-32 (zlib's) that the data server's files carry over their bytes.
#pragma once

#include <zlib.h>

#include <cstddef>
#include <cstdint>

namespace zvds {

inline std::uint32_t Crc32(const void* data, std::size_t bytes) {
  return static_cast<std::uint32_t>(
      crc32_z(crc32(0L, Z_NULL, 0), static_cast<const Bytef*>(data), static_cast<z_size_t>(bytes)));
}

}  // namespace zvds
