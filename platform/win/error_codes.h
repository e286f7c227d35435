// Status codes the system services leave in the thread's last error (win/last_error.h) when a
// call fails, with the platform's public values.
#pragma once

#include <cstdint>

namespace win {

// Zero, so a caller can write `if (status) return status;` and pass only failures on. GlobalUnlock
// stores it too, to mark a false answer that is no failure.
inline constexpr std::uint32_t ERROR_SUCCESS = 0;
inline constexpr std::uint32_t ERROR_FILE_NOT_FOUND = 2;
inline constexpr std::uint32_t ERROR_PATH_NOT_FOUND = 3;
inline constexpr std::uint32_t ERROR_TOO_MANY_OPEN_FILES = 4;
// StatusFromErrno folds EACCES, EPERM, EROFS and ELOOP into this one value, and opening a FIFO or
// folder as a file can end here too, so the number alone does not tell the cause.
inline constexpr std::uint32_t ERROR_ACCESS_DENIED = 5;
inline constexpr std::uint32_t ERROR_INVALID_HANDLE = 6;
inline constexpr std::uint32_t ERROR_NOT_ENOUGH_MEMORY = 8;
inline constexpr std::uint32_t ERROR_INVALID_DATA = 13;
// The fallback of StatusFromErrno for an errno it has no case for, such as EIO.
inline constexpr std::uint32_t ERROR_GEN_FAILURE = 31;
inline constexpr std::uint32_t ERROR_BAD_NETPATH = 53;
inline constexpr std::uint32_t ERROR_FILE_EXISTS = 80;
inline constexpr std::uint32_t ERROR_INVALID_PARAMETER = 87;
inline constexpr std::uint32_t ERROR_BUFFER_OVERFLOW = 111;
inline constexpr std::uint32_t ERROR_DISK_FULL = 112;
inline constexpr std::uint32_t ERROR_INSUFFICIENT_BUFFER = 122;
inline constexpr std::uint32_t ERROR_INVALID_NAME = 123;
// Separates an unlock too many from the last proper unlock, since GlobalUnlock answers false to
// both.
inline constexpr std::uint32_t ERROR_NOT_LOCKED = 158;
inline constexpr std::uint32_t ERROR_BAD_PATHNAME = 161;
inline constexpr std::uint32_t ERROR_FILENAME_EXCED_RANGE = 206;
// Refuses an atomic replacement whose target exists but is no regular file.
inline constexpr std::uint32_t ERROR_BAD_FILE_TYPE = 222;
inline constexpr std::uint32_t ERROR_FILE_TOO_LARGE = 223;
inline constexpr std::uint32_t ERROR_MORE_DATA = 234;
inline constexpr std::uint32_t ERROR_NO_MORE_ITEMS = 259;
inline constexpr std::uint32_t ERROR_DIRECTORY = 267;
inline constexpr std::uint32_t ERROR_INVALID_FLAGS = 1004;
inline constexpr std::uint32_t ERROR_CANTOPEN = 1011;
inline constexpr std::uint32_t ERROR_CANTREAD = 1012;
inline constexpr std::uint32_t ERROR_CANTWRITE = 1013;
inline constexpr std::uint32_t ERROR_REGISTRY_CORRUPT = 1015;
inline constexpr std::uint32_t ERROR_KEY_DELETED = 1018;
inline constexpr std::uint32_t ERROR_CANCELLED = 1223;
inline constexpr std::uint32_t ERROR_CLIPBOARD_NOT_OPEN = 1418;
inline constexpr std::uint32_t ERROR_INVALID_MSGBOX_STYLE = 1438;
inline constexpr std::uint32_t ERROR_RESOURCE_NAME_NOT_FOUND = 1814;
// Given when a shared file to be replaced has no write bit at all, such as mode 0444.
inline constexpr std::uint32_t ERROR_FILE_READ_ONLY = 6009;

}  // namespace win
