// The platform's private profile (INI) files: "[section]" lines followed by "key=value" lines.
// Section and key names compare without regard to ASCII case; comments (";" lines), blank lines
// and the order of lines are kept when a file is rewritten, and every rewrite is atomic. A file
// name without a '/' names a file in the home folder, where the platform would look in its own
// folder; any other name is a path used as it stands.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace win {

// Files larger than this are not read (their keys answer the default) nor rewritten.
inline constexpr std::size_t kMaxProfileFileBytes = 1024 * 1024;

// Copies the value of `key` in `section` (enclosing quotes removed), or `fallback` (trailing
// blanks removed) when the file, section or key is missing, cut to `size` - 1 characters and
// NUL-terminated; answers the count copied without the NUL. A null `key` answers the section's
// key names and a null `section` the file's section names, each NUL-terminated, with one more NUL
// at the end; when they do not fit, the list is cut and `size` - 2 is answered.
std::uint32_t GetPrivateProfileString(const char* section, const char* key, const char* fallback,
                                      char* buffer, std::uint32_t size, const char* file);

// The decimal number at the start of the value (a leading '-' makes it negative); `fallback` when
// the key is missing, 0 when the value holds no number.
std::uint32_t GetPrivateProfileInt(const char* section, const char* key, std::int32_t fallback,
                                   const char* file);

// Sets `key` to `value` in `section`, adding the section or key when missing. A null `value`
// deletes the key, a null `key` the whole section (with the comments inside it). False with
// GetLastError set when the file cannot be written or a name would break the file's lines.
bool WritePrivateProfileString(const char* section, const char* key, const char* value,
                               const char* file);

// Conveniences over the same file reading.
std::string ReadProfileText(const std::string& file, std::string_view section, std::string_view key,
                            std::string_view fallback);
std::vector<std::string> ProfileSectionNames(const std::string& file);
std::vector<std::string> ProfileKeyNames(const std::string& file, std::string_view section);

}  // namespace win
