/*
 * Reads, checks, unpacks and replaces packed cube files. UnpackFileInPlace chains the steps:
 * ReadCubeFile brings the file into memory with its permission bits, UnpackBytes checks the header
 * and gives the body to Inflate, and the file is replaced only after size and checksum have both
 * matched. PackBytes builds the same layout the other way, so a change to the header must be made
 * in both.
 */
#include "zvds/packed_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "win/home.h"
#include "zvds/crc32.h"
#include "zvds/cube_loader.h"
#include "zvds/faults.h"
#include "zvds/zvds.h"

namespace zvds {
namespace {

constexpr std::uint32_t kPackedFormat = 1;

// Lowest byte first: the value 1 in four bytes becomes 1 0 0 0.
void PutLittleEndian(std::uint64_t value, int bytes, std::string& out) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Goes from the last byte down, so the first ends up lowest. The range is not checked here;
// UnpackBytes makes sure of the whole header before it calls.
std::uint64_t GetLittleEndian(std::string_view bytes, std::size_t offset, int count) {
  std::uint64_t value = 0;
  for (int i = count - 1; i >= 0; --i)
    value = (value << 8) | static_cast<unsigned char>(bytes[offset + static_cast<std::size_t>(i)]);
  return value;
}

// zlib's deflate never packs more than 1032 bytes into one, so a header claiming more than that
// per byte of data is a lie, refused before anything is allocated.
constexpr std::uint64_t kMaxInflateRatio = 1032;
constexpr std::size_t kInflateChunk = std::size_t{1} << 20;

// Inflates `body`, which must unpack to exactly `size` bytes; the output grows as data arrive.
std::uint16_t Inflate(std::string_view body, std::uint64_t size, std::string& out,
                      std::string& explanation) {
  // The zeroed struct leaves the allocator pointers null, which makes zlib use its own.
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) {
    explanation = "Out of memory while unpacking the cube.";
    return ZVDS_E_NO_MEMORY;
  }
  // Sizes fit zlib's 32-bit counts because cube files are limited to 2 GiB.
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.data()));
  stream.avail_in = static_cast<uInt>(body.size());
  int rc = Z_OK;
  // One spare output byte tells a stream longer than its header says.
  while (rc == Z_OK && out.size() <= size) {
    const std::size_t done = out.size();
    // Never 0 inside the loop. For a size of 10 the first room is 11; once 10 bytes are out it is
    // 1, so inflate can still read on to the end of the stream.
    const std::size_t room = std::min<std::uint64_t>(kInflateChunk, size + 1 - done);
    out.resize(done + room);
    stream.next_out = reinterpret_cast<Bytef*>(out.data() + done);
    stream.avail_out = static_cast<uInt>(room);
    rc = inflate(&stream, Z_NO_FLUSH);
    // Cuts off what inflate did not fill, so that out.size() is the true count for the loop and
    // the check below. A body that stops early makes no further progress, and rc then ends the
    // loop with an error.
    out.resize(done + room - stream.avail_out);
  }
  // Bytes after the end of the stream count as damage, even when the stream itself unpacks well.
  const bool trailing_bytes = stream.avail_in != 0;
  inflateEnd(&stream);
  if (rc != Z_STREAM_END || out.size() != size || trailing_bytes) {
    explanation = "The packed cube is damaged or truncated: its data do not unpack.";
    return ZVDS_E_CORRUPT_CUBE;
  }
  return ZVDS_OK;
}

}  // namespace

// ENOTDIR means that a part of the path is no directory, so the file cannot exist. Errors not
// listed, such as too many open files, become a read failure.
std::uint16_t StatusOfOpenError(int error) {
  if (error == ENOENT || error == ENOTDIR) return ZVDS_E_FILE_NOT_FOUND;
  if (error == EACCES || error == EPERM || error == ELOOP) return ZVDS_E_ACCESS_DENIED;
  return ZVDS_E_READ_FAILED;
}

std::string OpenErrorText(int error) {
  return error == ELOOP ? "it is a symbolic link, and the data server follows none"
                        : std::strerror(error);
}

// A head shorter than the magic is compared as it is and answers false.
bool IsPacked(std::string_view head) { return head.substr(0, kPackedMagic.size()) == kPackedMagic; }

std::string PackBytes(std::string_view plain) {
  std::string packed(kPackedMagic);
  // With the 8 magic bytes before them, the fields stand at 8 (format), 12 (checksum) and 16
  // (size), and the body at 24; UnpackBytes reads them at these offsets.
  PutLittleEndian(kPackedFormat, 4, packed);
  PutLittleEndian(Crc32(plain.data(), plain.size()), 4, packed);
  PutLittleEndian(plain.size(), 8, packed);
  uLongf bound = compressBound(static_cast<uLong>(plain.size()));
  std::string body(bound, '\0');
  compress2(reinterpret_cast<Bytef*>(body.data()), &bound,
            reinterpret_cast<const Bytef*>(plain.data()), static_cast<uLong>(plain.size()),
            Z_BEST_COMPRESSION);
  body.resize(bound);
  return packed + body;
}

std::uint16_t UnpackBytes(std::string_view packed, std::size_t max_plain, std::string& plain,
                          std::string& explanation) {
  if (!IsPacked(packed)) {
    explanation = "The file is not a packed cube.";
    return ZVDS_E_NOT_COMPRESSED;
  }
  // Must come before the fields are read: the magic proves only 8 of the 24 bytes.
  if (packed.size() < kPackedHeaderSize) {
    explanation = "The packed cube is truncated: its header is incomplete.";
    return ZVDS_E_CORRUPT_CUBE;
  }
  if (GetLittleEndian(packed, 8, 4) != kPackedFormat) {
    explanation = "The packed cube uses a later packing format.";
    return ZVDS_E_NEWER_FORMAT;
  }
  const std::uint32_t crc = static_cast<std::uint32_t>(GetLittleEndian(packed, 12, 4));
  const std::uint64_t size = GetLittleEndian(packed, 16, 8);
  if (size > max_plain) {
    explanation = "The packed cube would unpack to " + std::to_string(size) +
                  " bytes, more than the " + std::to_string(max_plain) + " a cube may have.";
    return ZVDS_E_CUBE_TOO_LARGE;
  }
  const std::string_view body = packed.substr(kPackedHeaderSize);
  // The division rounds down in favour of the header: 10 bytes of data may claim up to 11351, and
  // 11352 is refused.
  if (size / kMaxInflateRatio > body.size()) {
    explanation = "The packed cube is damaged: its " + std::to_string(body.size()) +
                  " bytes of data cannot unpack to the " + std::to_string(size) +
                  " its header claims.";
    return ZVDS_E_CORRUPT_CUBE;
  }
  // Unpacks into a local string, so `plain` is unchanged after any failure.
  std::string out;
  if (const auto status = Inflate(body, size, out, explanation)) return status;
  // The checksum covers the plain bytes, so it can be tested only after unpacking.
  if (Crc32(out.data(), out.size()) != crc) {
    explanation = "The packed cube is damaged: its checksum does not match.";
    return ZVDS_E_CORRUPT_CUBE;
  }
  plain = std::move(out);
  return ZVDS_OK;
}

std::uint16_t ReadCubeFile(const std::string& path, std::size_t max_bytes, std::string& bytes,
                           unsigned& mode, std::string& explanation) {
  // O_NONBLOCK keeps the open from waiting on a named pipe that has no writer; the test for a
  // regular file below then refuses the pipe.
  win::UniqueFd file(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!file) {
    // Kept at once, since building the text may change errno.
    const int error = errno;
    explanation = "Cannot open " + path + ": " + OpenErrorText(error) + ".";
    return StatusOfOpenError(error);
  }
  struct stat info{};
  // Asks the open descriptor, not the path, so the answer is about the very file that is read.
  if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
    explanation = path + " is not a file.";
    return ZVDS_E_READ_FAILED;
  }
  // Drops the file type and keeps the permission bits with set-user-ID, set-group-ID and sticky.
  mode = info.st_mode & 07777;
  const std::uint32_t status = win::ReadWholeFile(file.get(), max_bytes, bytes);
  if (status == win::ERROR_FILE_TOO_LARGE) {
    explanation = path + " is larger than the " + std::to_string(max_bytes) + " bytes allowed.";
    return ZVDS_E_CUBE_TOO_LARGE;
  }
  if (status != win::ERROR_SUCCESS) {
    explanation = "Cannot read " + path + ".";
    return ZVDS_E_READ_FAILED;
  }
  return ZVDS_OK;
}

std::uint16_t UnpackFileInPlace(const std::string& path, std::string& explanation) {
  if (const Fault fault = TakeUnpackFault(); fault.status != ZVDS_OK) {
    explanation = fault.explanation;
    return fault.status;
  }
  std::string packed;
  unsigned mode = 0;
  if (const auto status = ReadCubeFile(path, kMaxCubeFileBytes, packed, mode, explanation))
    return status;
  std::string plain;
  // The same limit holds for the packed and the plain file.
  if (const auto status = UnpackBytes(packed, kMaxCubeFileBytes, plain, explanation)) {
    explanation = path + ": " + explanation;
    return status;
  }
  // The plain cube takes the packed file's place with its permissions.
  if (win::WriteFileAtomically(path, plain, mode) != win::ERROR_SUCCESS) {
    explanation = "Cannot write the unpacked cube beside " + path + ".";
    return ZVDS_E_WRITE_FAILED;
  }
  return ZVDS_OK;
}

}  // namespace zvds
