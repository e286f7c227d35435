// The registry file's text format (docs/registry-format.md) and the limits of what it may hold.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "win/registry_key.h"

namespace win {

// Checked when a file is read and when a call changes the registry, so that what is saved can
// always be read again.
inline constexpr std::size_t kMaxRegistryFileBytes = 16 * 1024 * 1024;
inline constexpr std::size_t kMaxRegistryDepth = 512;  // key levels below a hive
inline constexpr std::size_t kMaxKeyNameBytes = 255;
inline constexpr std::size_t kMaxValueNameBytes = 16383;
inline constexpr std::size_t kMaxValueDataBytes = 1024 * 1024;
// A saved file gives every key a line of at least 20 bytes, so no file the registry saved holds
// more keys than this; a file whose key lines (with the parents they create) make more is refused.
inline constexpr std::size_t kMaxRegistryKeys = kMaxRegistryFileBytes / 20;

inline constexpr std::string_view kRegistryFileHeader = "ZVXL registry 1";

// The file's text; nothing when it would pass kMaxRegistryFileBytes (formatting stops there).
std::optional<std::string> FormatRegistryFile(const RegistryTree& tree);

// Reads a registry file's text into `tree`. On a fault answers false with `tree` untouched and
// `problem` saying where and what ("line 7: unknown value type").
bool ParseRegistryFile(std::string_view text, RegistryTree& tree, std::string& problem);

}  // namespace win
