// The CRC-32 (zlib's) that the data server's files carry over their bytes.
#pragma once

#include <zlib.h>

#include <cstddef>
#include <cstdint>

namespace zvds {

// `crc` continues the CRC of the bytes before these.
inline std::uint32_t Crc32(const void* data, std::size_t bytes, std::uint32_t crc = 0) {
  return static_cast<std::uint32_t>(
      crc32_z(crc, static_cast<const Bytef*>(data), static_cast<z_size_t>(bytes)));
}

}  // namespace zvds
