// Packed cube files: a 24-byte header of our own ("ZVDSPACK", format 1, CRC-32 and size of the
// plain file, little-endian) followed by one zlib stream of the plain SQLite file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zvds {

inline constexpr std::string_view kPackedMagic = "ZVDSPACK";
inline constexpr std::size_t kPackedHeaderSize = 24;

bool IsPacked(std::string_view head);

// The status and the words for an errno of opening a cube file. Cube files are opened without
// following a link in their last name part (ELOOP: access denied).
std::uint16_t StatusOfOpenError(int error);
std::string OpenErrorText(int error);

// The packed form of a plain file's bytes.
std::string PackBytes(std::string_view plain);

// The plain bytes of a packed file, at most `max_plain` of them; ZVDS_OK or a status with the
// explanation (UTF-8).
std::uint16_t UnpackBytes(std::string_view packed, std::size_t max_plain, std::string& plain,
                          std::string& explanation);

// Unpacks the file at `path` in place: the plain file is written beside it and renamed over it,
// so that a failure leaves the packed file as it was.
std::uint16_t UnpackFileInPlace(const std::string& path, std::string& explanation);

// Reads a whole file of at most `max_bytes` and answers its permission bits; ZVDS_OK or a
// status with the explanation.
std::uint16_t ReadCubeFile(const std::string& path, std::size_t max_bytes, std::string& bytes,
                           unsigned& mode, std::string& explanation);

}  // namespace zvds
