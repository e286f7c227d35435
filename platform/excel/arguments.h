// Arguments of members that take VARIANTs: the value an omitted one stands for, else the
// argument converted; an argument that does not convert raises.
#pragma once

#include <cstdint>
#include <string>

#include "ole/variant.h"

namespace excel {

std::int32_t NumberArg(const ole::Variant& arg, std::int32_t omitted);
bool FlagArg(const ole::Variant& arg, bool omitted);
std::string TextArg(const ole::Variant& arg, std::string omitted);
// Raises when the text is left out too.
std::string RequiredText(const ole::Variant& arg);

}  // namespace excel
