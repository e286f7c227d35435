// Strings of the modules' string tables (win/module_state.h), found from the current module along
// the resource chain, and the class library's "%1".."%9" placeholder formatting.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace win {

// Copies at most size - 1 bytes of the text and a terminating NUL; answers the count copied
// without the NUL. 0, with the buffer untouched, when no module has the id (last error
// ERROR_RESOURCE_NAME_NOT_FOUND) or there is no room (size below 1 or no buffer).
std::int32_t LoadString(std::uint32_t id, char* buffer, std::int32_t size);

// The whole text; empty when no module has the id.
std::string LoadString(std::uint32_t id);

// Replaces "%1" to "%9" by args[0] to args[8], and "%A" to "%Z" by args[9] onwards. A placeholder
// without an argument ("%0" included) becomes "?"; "%" before anything else stays as it is. The
// replacements are not scanned again.
std::string FormatPlaceholders(std::string_view format, std::span<const std::string_view> args);

// The string of the id with "%1" (and "%2") replaced; empty when no module has the id.
std::string FormatString1(std::uint32_t id, std::string_view arg1);
std::string FormatString2(std::uint32_t id, std::string_view arg1, std::string_view arg2);

}  // namespace win
